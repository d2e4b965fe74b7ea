# Installing Tirna Tools as a desktop program, and its Debian package:
#   cmake --install build [--prefix P]     (DESTDIR honoured)
#   cd build && cpack -G DEB
# What goes where (GNUInstallDirs, relative to the prefix):
#   bin/tirna-tools, bin/tirna
#   share/tirna-tools/               the default pictures and the panel font, a data folder
#                                    without level/ that the editor falls back on
#   share/applications/<id>.desktop  the menu entry
#   share/metainfo/<id>.metainfo.xml the AppStream metadata
#   share/icons/hicolor/<n>x<n>/apps/tirna-tools.png
#   share/man/man1/tirna-tools.1.gz, tirna.1.gz   made from the programs' own --help
#   share/doc/tirna-tools/copyright, changelog.gz
# The files the install takes from packaging/ keep their names there; what the build
# makes for it is staged below build/packaging/.
if(TIRNA_FUZZ)
  return()  # a fuzzing build installs nothing
endif()
include(GNUInstallDirs)

set(TIRNA_APP_ID org.tirnatools.TirnaTools)  # the AppStream id, and the menu entry's name
set(TIRNA_ICON_SIDES 32 64 128)               # hicolor sizes of the icon
set(stage ${CMAKE_BINARY_DIR}/packaging)
set(packaging ${CMAKE_SOURCE_DIR}/packaging)

#------------------------------------------------------------------------------
# The default pictures and font, drawn afresh for the share folder (never the user's data/)
#------------------------------------------------------------------------------
set(share_data ${stage}/share-data)
set(share_stamp ${stage}/share-data.stamp)
if(NOT TIRNA_FONT)
  message(FATAL_ERROR "DejaVuSans.ttf not found: install fonts-dejavu-core (scripts/setup.sh does)")
endif()
add_custom_command(OUTPUT ${share_stamp}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${share_data}
  COMMAND tirna-mkdata pictures ${share_data}
  COMMAND ${CMAKE_COMMAND} -E copy ${TIRNA_FONT} ${share_data}/font/0.ttf
  COMMAND ${CMAKE_COMMAND} -E touch ${share_stamp}
  DEPENDS tirna-mkdata ${TIRNA_FONT}
  COMMENT "Default pictures and font for the share folder"
  VERBATIM)

#------------------------------------------------------------------------------
# The icon at the theme's sizes, from the window icon
#------------------------------------------------------------------------------
add_executable(tirna-icon-png ${packaging}/icon_png.cpp)
target_link_libraries(tirna-icon-png PRIVATE tirna_world)
set(icon_files "")
foreach(side IN LISTS TIRNA_ICON_SIDES)
  set(icon ${stage}/icons/${side}x${side}/tirna-tools.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/icons/${side}x${side}
    COMMAND tirna-icon-png ${share_data}/ico/ico.bmp ${icon} ${side}
    DEPENDS tirna-icon-png ${share_stamp}
    VERBATIM)
  list(APPEND icon_files ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${side}x${side}/apps)
endforeach()

#------------------------------------------------------------------------------
# Manual pages from the programs' own help
#------------------------------------------------------------------------------
find_program(HELP2MAN help2man)
set(man_pages "")
if(HELP2MAN)
  set(tools_page ${stage}/man/tirna-tools.1.gz)
  add_custom_command(OUTPUT ${tools_page}
    COMMAND ${CMAKE_COMMAND} -DHELP2MAN=${HELP2MAN} -DPROGRAM=$<TARGET_FILE:tirna-tools> -DNAME=tirna-tools
            "-DDESCRIPTION=level editor for a 2D tile game" "-DSEE_ALSO=.BR tirna (1)" -DSECTIONS=ON
            -DOUT=${tools_page}
            -P ${CMAKE_CURRENT_LIST_DIR}/manpage.cmake
    DEPENDS tirna-tools ${CMAKE_CURRENT_LIST_DIR}/manpage.cmake
    VERBATIM)
  set(tirna_page ${stage}/man/tirna.1.gz)
  add_custom_command(OUTPUT ${tirna_page}
    COMMAND ${CMAKE_COMMAND} -DHELP2MAN=${HELP2MAN} -DPROGRAM=$<TARGET_FILE:tirna> -DNAME=tirna
            "-DDESCRIPTION=check a Tirna Tools world and draw it as pictures" "-DSEE_ALSO=.BR tirna-tools (1)"
            -DCOMMANDS=ON -DOUT=${tirna_page} -P ${CMAKE_CURRENT_LIST_DIR}/manpage.cmake
    DEPENDS tirna ${CMAKE_CURRENT_LIST_DIR}/manpage.cmake
    VERBATIM)
  set(man_pages ${tools_page} ${tirna_page})
  install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(WARNING "help2man not found: the install has no manual pages (scripts/setup.sh installs it)")
endif()

#------------------------------------------------------------------------------
# The menu entry, the AppStream metadata, the package's own documents
#------------------------------------------------------------------------------
configure_file(${packaging}/${TIRNA_APP_ID}.metainfo.xml.in ${stage}/${TIRNA_APP_ID}.metainfo.xml @ONLY)
execute_process(COMMAND gzip -9 -n -c ${packaging}/changelog OUTPUT_FILE ${stage}/changelog.gz)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${packaging}/changelog)

add_custom_target(install-files ALL DEPENDS ${share_stamp} ${icon_files} ${man_pages})

install(TARGETS tirna-tools tirna RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${share_data}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tirna-tools)
install(FILES ${packaging}/${TIRNA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${stage}/${TIRNA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${packaging}/copyright ${stage}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tirna-tools)

#------------------------------------------------------------------------------
# The Debian package: cpack -G DEB (the default generator here)
#------------------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tirna-tools)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tirna Tools developers")
set(CPACK_PACKAGE_CONTACT "Tirna Tools developers <tirna-tools@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "level editor for a 2D tile game")
set(CPACK_PACKAGE_DESCRIPTION
    "Tirna Tools edits the world of a 2D tile game: 256 maps of 20 by 15 tiles on a
wrapping 16 by 16 grid, each with a background picture and a list of mobs. The
companion command tirna checks a world for a game's build and draws it as
pictures.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # the dependencies from the libraries the programs link
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
