# The install step lays the files out as the console expects them under
# /usr/orvani (the default prefix):
#   bin/      the programs; the start script runs deskui from here, so the
#             menu's "../res/" is res/ below
#   res/      the built-in theme, with the language files in res/lang
# Stage a tree for a device image with
#   DESTDIR=$PWD/device-tree cmake --install build-aarch64
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX /usr/orvani CACHE PATH "Install folder on the device" FORCE)
endif()

# tools/check-device-tree reads the list of programs this tree builds.
set(device_programs)
foreach(program deskui keywatchd orvani_osdd orvani_inputd melodyd)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION bin)
    list(APPEND device_programs ${program})
  endif()
endforeach()
list(JOIN device_programs "\n" device_program_lines)
file(WRITE ${PROJECT_BINARY_DIR}/device-programs.txt "${device_program_lines}\n")
# ... and where the device image's own libraries named at configure time are.
set(device_library_dirs)
foreach(library ${ORVANI_VARCELL_LIBRARY} ${ORVANI_TITLEDEX_LIBRARY} ${ORVANI_TINYALSA_LIBRARY})
  get_filename_component(library_dir ${library} DIRECTORY)
  list(APPEND device_library_dirs ${library_dir})
endforeach()
list(REMOVE_DUPLICATES device_library_dirs)
list(JOIN device_library_dirs ":" device_library_path)
file(WRITE ${PROJECT_BINARY_DIR}/device-library-path.txt "${device_library_path}\n")

# The built-in theme is generated into the build tree.
if(TARGET deskui_res)
  install(DIRECTORY ${PROJECT_BINARY_DIR}/res/ DESTINATION res PATTERN .stamp EXCLUDE)
endif()
# The language folder is there even without a language file: the menu writes
# its English file into it on the first start.
if(TARGET deskui)
  install(DIRECTORY DESTINATION res/lang)
endif()
if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/res/lang)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/res/lang/ DESTINATION res/lang)
endif()
# The overlay daemon's built-in resources, in the folder it runs in.
if(TARGET osdd_res)
  install(DIRECTORY ${PROJECT_BINARY_DIR}/osd/ DESTINATION osd PATTERN .stamp EXCLUDE)
endif()
