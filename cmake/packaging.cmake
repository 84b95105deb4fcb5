# Desktop integration (desktop entry, icon, MIME type, AppStream metainfo, manual pages) for
# `cmake --install`, and the Debian package that `cpack -G DEB` makes of the same files.
# The programs' install() rules live beside their targets.
include(GNUInstallDirs)
set(zoetrix_packaging ${CMAKE_SOURCE_DIR}/packaging)
set(zoetrix_packaging_out ${CMAKE_BINARY_DIR}/packaging)

if(TARGET zoetrix)
  install(FILES ${zoetrix_packaging}/org.zoetrix.Zoetrix.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${zoetrix_packaging}/org.zoetrix.Zoetrix.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  # The PNGs were rendered once from the SVG:
  #   convert -background none org.zoetrix.Zoetrix.svg -resize NxN -strip -depth 8 \
  #     -define png:exclude-chunks=date,time png32:org.zoetrix.Zoetrix-N.png
  set(icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
  install(FILES ${zoetrix_packaging}/icons/org.zoetrix.Zoetrix.svg DESTINATION ${icons}/scalable/apps)
  foreach(size 48 256)
    install(FILES ${zoetrix_packaging}/icons/org.zoetrix.Zoetrix-${size}.png
            DESTINATION ${icons}/${size}x${size}/apps RENAME org.zoetrix.Zoetrix.png)
  endforeach()

  # Only globs and magic where the system's database already names video/x-flic, so that its
  # comment and translations stay; a comment of our own where it does not.
  set(ZOETRIX_SYSTEM_MIME_PACKAGE /usr/share/mime/packages/freedesktop.org.xml
      CACHE FILEPATH "The system's MIME package, read to see whether it names video/x-flic")
  set(system_flic "")
  if(EXISTS "${ZOETRIX_SYSTEM_MIME_PACKAGE}")
    file(STRINGS "${ZOETRIX_SYSTEM_MIME_PACKAGE}" system_flic REGEX "type=\"video/x-flic\"")
  endif()
  set(mime_package ${zoetrix_packaging}/zoetrix-flic.xml)
  if(NOT system_flic)
    file(READ ${mime_package} mime_text)
    string(REPLACE "<mime-type type=\"video/x-flic\">"
                   "<mime-type type=\"video/x-flic\">\n    <comment>FLIC animation</comment>" mime_text "${mime_text}")
    set(mime_package ${zoetrix_packaging_out}/zoetrix-flic.xml)
    file(WRITE ${mime_package} "${mime_text}")
    message(STATUS "No video/x-flic in ${ZOETRIX_SYSTEM_MIME_PACKAGE}: the MIME package brings its comment")
  endif()
  install(FILES ${mime_package} DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)

  # The caches of the prefix this tree was configured for, when installing there for real: not
  # under DESTDIR, nor into CPack's staging folder (whose prefix differs), where the package
  # manager's triggers do it.
  install(CODE "
    if(\"\$ENV{DESTDIR}\" STREQUAL \"\" AND CMAKE_INSTALL_PREFIX STREQUAL \"${CMAKE_INSTALL_PREFIX}\")
      find_program(update_mime update-mime-database)
      find_program(update_desktop update-desktop-database)
      if(update_mime)
        execute_process(COMMAND \${update_mime} \"${CMAKE_INSTALL_FULL_DATADIR}/mime\")
      endif()
      if(update_desktop)
        execute_process(COMMAND \${update_desktop} -q \"${CMAKE_INSTALL_FULL_DATADIR}/applications\")
      endif()
    endif()")
endif()

# File managers make the pictures of FLIC files with zoetrix-tool.
if(TARGET zoetrix-tool)
  install(FILES ${zoetrix_packaging}/zoetrix.thumbnailer DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers)
endif()

# Manual pages, compressed as Debian keeps them.
find_program(ZOETRIX_GZIP gzip)
set(man_outputs "")
foreach(program zoetrix zoetrix-tool flicgen zoetrix-peer)
  if(NOT TARGET ${program})
    continue()
  endif()
  set(page ${zoetrix_packaging}/man/${program}.1)
  if(ZOETRIX_GZIP)
    set(packed ${zoetrix_packaging_out}/man/${program}.1.gz)
    add_custom_command(OUTPUT ${packed}
      COMMAND ${CMAKE_COMMAND} -E copy ${page} ${zoetrix_packaging_out}/man/${program}.1
      COMMAND ${ZOETRIX_GZIP} -9nf ${zoetrix_packaging_out}/man/${program}.1
      DEPENDS ${page}
      VERBATIM)
    list(APPEND man_outputs ${packed})
    set(page ${packed})
  endif()
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
if(man_outputs)
  add_custom_target(zoetrix_man_pages ALL DEPENDS ${man_outputs})
endif()

# What Debian asks of every package beside its programs: the copyright file (machine-readable)
# and the changelog, compressed, in the package's documentation folder.
set(zoetrix_doc ${CMAKE_INSTALL_DATADIR}/doc/zoetrix)
install(FILES ${zoetrix_packaging}/debian/copyright DESTINATION ${zoetrix_doc})
if(ZOETRIX_GZIP)
  set(packed_changelog ${zoetrix_packaging_out}/changelog.gz)
  add_custom_command(OUTPUT ${packed_changelog}
    COMMAND ${CMAKE_COMMAND} -E copy ${zoetrix_packaging}/debian/changelog ${zoetrix_packaging_out}/changelog
    COMMAND ${ZOETRIX_GZIP} -9nf ${zoetrix_packaging_out}/changelog
    DEPENDS ${zoetrix_packaging}/debian/changelog
    VERBATIM)
  add_custom_target(zoetrix_changelog ALL DEPENDS ${packed_changelog})
  install(FILES ${packed_changelog} DESTINATION ${zoetrix_doc})
else()
  install(FILES ${zoetrix_packaging}/debian/changelog DESTINATION ${zoetrix_doc})
endif()
# Who answers for the package: a packager building their own sets their name and address.
set(ZOETRIX_MAINTAINER "Zoetrix developers <developers@zoetrix.example>"
    CACHE STRING "The Maintainer field of the Debian package: a name and an address")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zoetrix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Zoetrix developers")
set(CPACK_PACKAGE_CONTACT "${ZOETRIX_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "player for FLIC animations (FLI and FLC)")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Zoetrix plays FLIC animations (FLI and FLC files) in a desktop\n"
  "window, looping at the animation's own speed and scaling the picture to fit\n"
  "the window.\n"
  "\n"
  "zoetrix-tool inspects, exports and benchmarks animations through the same code;\n"
  "zoetrix-peer asks a running player over D-Bus; flicgen writes FLIC files.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZOETRIX_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
