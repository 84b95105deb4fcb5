# Writes a C++ source that registers the resource files as the program's resources.
# -DOUTPUT=file.cpp -DINPUTS=a;b;... Each input is named TYPE_ID.txt (menu_101.txt).
set(body "")
set(table "")
foreach(input IN LISTS INPUTS)
  get_filename_component(name ${input} NAME_WE)
  string(REGEX MATCH "^(menu|dialog|icon|accelerators)_([0-9]+)$" matched ${name})
  if(NOT matched)
    message(FATAL_ERROR "resource file ${input}: the name must be menu_N, dialog_N, icon_N or accelerators_N")
  endif()
  set(type ${CMAKE_MATCH_1})
  set(id ${CMAKE_MATCH_2})
  string(SUBSTRING ${type} 0 1 first)
  string(TOUPPER ${first} first)
  string(SUBSTRING ${type} 1 -1 rest)
  file(READ ${input} hex HEX)
  # Octal escapes take at most three digits, so no escape runs into the next character.
  set(octal "")
  string(LENGTH "${hex}" length)
  math(EXPR last "${length} - 2")
  if(length GREATER 0)
    foreach(i RANGE 0 ${last} 2)
      string(SUBSTRING "${hex}" ${i} 2 byte)
      math(EXPR value "0x${byte}" OUTPUT_FORMAT DECIMAL)
      math(EXPR d1 "${value} / 64")
      math(EXPR d2 "(${value} / 8) % 8")
      math(EXPR d3 "${value} % 8")
      string(APPEND octal "\\${d1}${d2}${d3}")
    endforeach()
  endif()
  string(APPEND body "const char k${first}${rest}${id}[] = \"${octal}\";\n")
  string(APPEND table "    {platform::ResourceType::${first}${rest}, ${id}, {k${first}${rest}${id}, sizeof k${first}${rest}${id} - 1}},\n")
endforeach()
file(WRITE ${OUTPUT} "// Made by embed_resources.cmake from shell/res/.
#include <iterator>

#include \"platform/user/resources.h\"

namespace {

${body}
const platform::ResourceData kResources[] = {
${table}};

struct Registrar {
    Registrar() { platform::RegisterResources(kResources, std::size(kResources)); }
} registrar;

}  // namespace
")
