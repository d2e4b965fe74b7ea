# The project's one version, project(VERSION) in the top CMakeLists.txt, as a header that
# every program includes (tirna_version.h) and that the package takes its version from;
# and the installed share folder relative to the installed programs (tirna_install_dirs.h).
include(GNUInstallDirs)
set(TIRNA_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${TIRNA_GENERATED_DIR}/tirna_version.h @ONLY)
file(RELATIVE_PATH TIRNA_SHARE_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/tirna-tools)
configure_file(${CMAKE_CURRENT_LIST_DIR}/install_dirs.h.in ${TIRNA_GENERATED_DIR}/tirna_install_dirs.h @ONLY)
include_directories(${TIRNA_GENERATED_DIR})
