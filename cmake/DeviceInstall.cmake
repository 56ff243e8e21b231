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

# A device tree built with stand-ins for the console's own libraries says so
# in its top folder, where the image's maker sees it (check-device-tree too).
if(ORVANI_PLATFORM STREQUAL "device")
  set(stand_in_mark ${PROJECT_BINARY_DIR}/STAND-INS.txt)
  if(ORVANI_DEVICE_STAND_INS)
    set(stand_in_text "This is a test image. These device seams are the host stand-ins, not the console's:\n")
    foreach(seam ${ORVANI_DEVICE_STAND_INS})
      string(APPEND stand_in_text "  ${seam}\n")
    endforeach()
    string(APPEND stand_in_text "varcell: the setting slots are a file under /dev/shm that only our programs share.\n"
                                "mixer: the volume is written to files under /var/lib/orvani-host/alsa and reaches no sound card.\n"
                                "titledex: no game names from the maker's library.\n")
    file(WRITE ${stand_in_mark} "${stand_in_text}")
    install(FILES ${stand_in_mark} DESTINATION .)
  elseif(EXISTS ${stand_in_mark})
    file(REMOVE ${stand_in_mark})
  endif()
endif()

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
  # The widget packages there belong to the programs that bring them.
  install(DIRECTORY ${PROJECT_BINARY_DIR}/osd/ DESTINATION osd PATTERN .stamp EXCLUDE PATTERN widgets EXCLUDE)
endif()
