# The project's one version, project(VERSION) in the top CMakeLists.txt, as a header that
# every program includes (tirna_version.h) and that the package takes its version from.
set(TIRNA_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${TIRNA_GENERATED_DIR}/tirna_version.h @ONLY)
include_directories(${TIRNA_GENERATED_DIR})
