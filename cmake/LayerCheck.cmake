# tools/check-layers in every build: an include that goes up a layer of
# deskui, or from one program into another, fails the build naming file and
# line (a header alone links fine, so the link graph cannot catch it). Every
# program links the platform layer, so it waits for the check.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(layer_checked_sources)
foreach(folder deskui keywatchd osdd inputd melodyd common platform)
  file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/${folder}/*.h ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  list(APPEND layer_checked_sources ${folder_sources})
endforeach()
set(layer_check_stamp ${PROJECT_BINARY_DIR}/layers.checked)
add_custom_command(
  OUTPUT ${layer_check_stamp}
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/check-layers ${PROJECT_SOURCE_DIR} ${layer_check_stamp}
  DEPENDS ${layer_checked_sources} ${PROJECT_SOURCE_DIR}/tools/check-layers
  COMMENT "Checking that includes go only downwards"
  VERBATIM)
add_custom_target(layer_check DEPENDS ${layer_check_stamp})
add_dependencies(orvani_platform layer_check)
