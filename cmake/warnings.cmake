# Every target of the project is built with these. Warnings stop the build only where asked
# (CI and `make test`): a packager's newer or older compiler may warn where ours does not.
option(ZOETRIX_WERROR "Treat compiler warnings as errors" OFF)
add_compile_options(-Wall -Wextra)
if(ZOETRIX_WERROR)
  add_compile_options(-Werror)
endif()
