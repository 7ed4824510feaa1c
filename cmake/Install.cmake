# What `cmake --install` puts under the prefix, the Linux way:
#   bin/                                  the programs
#   lib/quillcart/                        libzovcust.so with what it reads from its own
#                                         folder: help.zov, the pictures, pages/
#   lib/quillcart-editor/components/zovfp the component package the page editor loads
#   share/                                desktop entries, icons, bash completion, the
#                                         D-Bus service files, the demo shop page
# Nothing names the build tree: the programs find the library through a
# relative RPATH, and the library finds its data beside itself.

set(QUILLCART_LIBRARY_DIR ${CMAKE_INSTALL_LIBDIR}/quillcart)
# Where quillcart-editor looks for component packages, next to its bin/.
set(QUILLCART_COMPONENT_DIR lib/quillcart-editor/components/zovfp)

file(RELATIVE_PATH program_to_library /${CMAKE_INSTALL_BINDIR} /${QUILLCART_LIBRARY_DIR})
file(RELATIVE_PATH component_to_library /${QUILLCART_COMPONENT_DIR} /${QUILLCART_LIBRARY_DIR})
# quillcart-setup copies the toolbar and the component into the component
# folder of the editor that recorded itself: for the installed editor,
# bin/components/zovfp. From there too they find the installed library.
file(RELATIVE_PATH setup_component_to_library /${CMAKE_INSTALL_BINDIR}/components/zovfp /${QUILLCART_LIBRARY_DIR})

# Programs that do not load the library still find its files there.
set_property(SOURCE ${CMAKE_SOURCE_DIR}/services/shell.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS QUILLCART_LIBRARY_FROM_PROGRAM="${program_to_library}/")

set(QUILLCART_PROGRAMS quillcart quillcart-editor zov quillcart-sandbox zovcall)
# The programs linked against the library; the others carry their logic.
set_target_properties(zovcall PROPERTIES INSTALL_RPATH "$ORIGIN/${program_to_library}")
set_target_properties(zov PROPERTIES INSTALL_RPATH "$ORIGIN/${program_to_library};$ORIGIN/${setup_component_to_library}")
set_target_properties(zovfp PROPERTIES
  INSTALL_RPATH "$ORIGIN/${component_to_library};$ORIGIN/${setup_component_to_library}")

install(TARGETS ${QUILLCART_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# "setup" is too plain a name for a shared bin/.
install(PROGRAMS $<TARGET_FILE:setup> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME quillcart-setup)
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\"
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quillcart-setup\")
  endif()")

install(TARGETS zovcust LIBRARY DESTINATION ${QUILLCART_LIBRARY_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/help.zov DESTINATION ${QUILLCART_LIBRARY_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/pictures/ DESTINATION ${QUILLCART_LIBRARY_DIR} PATTERN ".*" EXCLUDE)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/pages DESTINATION ${QUILLCART_LIBRARY_DIR})

install(TARGETS zovfp LIBRARY DESTINATION ${QUILLCART_COMPONENT_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/component/zovfp.inf DESTINATION ${QUILLCART_COMPONENT_DIR})

# The medium of the installed quillcart-setup: the folder "fp" beside the
# library, holding the files setup copies (InstallFiles in
# installer/setup_steps.cpp). Those the tree holds already are links to them;
# the uninstaller lies only here.
set(QUILLCART_MEDIUM_DIR ${QUILLCART_LIBRARY_DIR}/fp)
install(TARGETS uninstallzov5 RUNTIME DESTINATION ${QUILLCART_MEDIUM_DIR})
set(medium_links
  zov=/${CMAKE_INSTALL_BINDIR}/zov
  zovfp.inf=/${QUILLCART_COMPONENT_DIR}/zovfp.inf
  libzovfp.so=/${QUILLCART_COMPONENT_DIR}/libzovfp.so
  libzovcust.so=/${QUILLCART_LIBRARY_DIR}/libzovcust.so
  help.zov=/${QUILLCART_LIBRARY_DIR}/help.zov)
foreach(picture zovgetorders zovpurchase zovshopcart zovshiptext zovshipdata)
  list(APPEND medium_links ${picture}.gif=/${QUILLCART_LIBRARY_DIR}/${picture}.gif)
endforeach()
foreach(entry ${medium_links})
  string(REPLACE "=" ";" parts ${entry})
  list(GET parts 0 name)
  list(GET parts 1 target)
  file(RELATIVE_PATH relative /${QUILLCART_MEDIUM_DIR} ${target})
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${QUILLCART_MEDIUM_DIR}/${name}\")
    message(STATUS \"Installing: \${link} -> ${relative}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${QUILLCART_MEDIUM_DIR}\")
    file(REMOVE \"\${link}\")
    file(CREATE_LINK \"${relative}\" \"\${link}\" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${CMAKE_INSTALL_PREFIX}/${QUILLCART_MEDIUM_DIR}/${name}\")")
endforeach()

install(FILES ${CMAKE_SOURCE_DIR}/data/demo/shop.html DESTINATION ${CMAKE_INSTALL_DATADIR}/quillcart/demo)

install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/quillcart-editor.desktop ${CMAKE_SOURCE_DIR}/data/desktop/zov.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/quillcart-editor.svg ${CMAKE_SOURCE_DIR}/data/desktop/quillcart-toolbar.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The completion script is what the built program prints, so it always
# matches its commands.
set(QUILLCART_COMPLETION ${CMAKE_BINARY_DIR}/share/bash-completion/completions/quillcart)
add_custom_command(OUTPUT ${QUILLCART_COMPLETION}
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:quillcart> -DOUTPUT=${QUILLCART_COMPLETION}
          -P ${CMAKE_SOURCE_DIR}/cmake/WriteCompletion.cmake
  DEPENDS quillcart ${CMAKE_SOURCE_DIR}/cmake/WriteCompletion.cmake
  VERBATIM)
add_custom_target(bash_completion ALL DEPENDS ${QUILLCART_COMPLETION})
install(FILES ${QUILLCART_COMPLETION} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
