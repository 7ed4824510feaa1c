# How the test programs are compiled. A test file spends its time parsing
# gtest and Qt headers and generating code that runs once, so every target
# under tests/ gets a precompiled header of what it includes most, no
# optimisation to speak of and line tables only for the debugger. The
# product's own files keep the build type's flags.
#
# The settings are applied when tests/ has been read, so a test program added
# later gets them too.
#
# Nothing in a test's compile line names the checkout's path (the paths the
# tests need are in the generated quillcart_test_paths.h), so that the
# compiler cache serves a fresh clone elsewhere (CCACHE_BASEDIR).

# Where the tests find the sources, the build and the component library
# they load.
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/generated/quillcart_test_paths.h CONTENT
"#pragma once
#define QUILLCART_SOURCE_DIR \"${CMAKE_SOURCE_DIR}\"
#define QUILLCART_BINARY_DIR \"${CMAKE_BINARY_DIR}\"
#define QUILLCART_FAKE_COMPONENT \"$<TARGET_FILE:fake_component>\"
")

# Qt's test library without the absolute source and build folders it
# defines for QFINDTESTDATA, which no test uses.
add_library(quillcart_qt_test INTERFACE)
target_link_libraries(quillcart_qt_test INTERFACE "$<LINK_ONLY:Qt6::Test>" Qt6::Core)
target_include_directories(quillcart_qt_test SYSTEM INTERFACE
  "$<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>")
target_compile_definitions(quillcart_qt_test INTERFACE QT_TESTLIB_LIB)

set(QUILLCART_TEST_PCH_GTEST
  <gtest/gtest.h> <gmock/gmock.h>
  <algorithm> <chrono> <cstdint> <cstdlib> <cstring> <filesystem> <fstream> <functional>
  <map> <memory> <set> <sstream> <string> <thread> <vector>)
set(QUILLCART_TEST_PCH_WIDGETS
  <QApplication> <QWidget> <QDialog> <QAbstractButton> <QPushButton> <QToolButton> <QCheckBox>
  <QRadioButton> <QComboBox> <QLabel> <QLineEdit> <QTabWidget> <QTimer>)
set(QUILLCART_TEST_PCH_QTTEST <QTest>)
# A precompiled header pays for itself from a few files on.
set(QUILLCART_TEST_PCH_MIN_SOURCES 4)

# The libraries a target compiles against: its own and, for our targets,
# what they pass on (not link-only dependencies, which bring no headers).
function(_quillcart_compile_closure target out)
  set(seen)
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    if(NOT TARGET ${current})
      continue()
    endif()
    get_target_property(imported ${current} IMPORTED)
    if(imported)
      continue()
    endif()
    if(current STREQUAL target)
      get_target_property(libs ${current} LINK_LIBRARIES)
    else()
      get_target_property(libs ${current} INTERFACE_LINK_LIBRARIES)
    endif()
    foreach(lib IN LISTS libs)
      if(lib AND NOT lib MATCHES "^\\$<")
        list(APPEND queue ${lib})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(_quillcart_tune_test_target target)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
    return()
  endif()
  # GCC's -Og compiles as fast as -O0 with smaller code; clang's -Og is -O1.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(level -Og)
  else()
    set(level -O0)
  endif()
  target_compile_options(${target} PRIVATE "$<$<NOT:$<CONFIG:Debug>>:${level};-g1>")
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # The compiler cache keys on the header's contents, not its time stamp.
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()

  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  if(count LESS QUILLCART_TEST_PCH_MIN_SOURCES)
    return()
  endif()
  _quillcart_compile_closure(${target} libs)
  set(headers)
  if(GTest::gtest IN_LIST libs OR GTest::gtest_main IN_LIST libs OR quillcart_test_support IN_LIST libs)
    list(APPEND headers ${QUILLCART_TEST_PCH_GTEST})
  endif()
  if(Qt6::Widgets IN_LIST libs)
    list(APPEND headers ${QUILLCART_TEST_PCH_WIDGETS})
  endif()
  if(quillcart_qt_test IN_LIST libs OR Qt6::Test IN_LIST libs)
    list(APPEND headers ${QUILLCART_TEST_PCH_QTTEST})
  endif()
  if(headers)
    list(TRANSFORM headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
    list(TRANSFORM headers APPEND ">")
    target_precompile_headers(${target} PRIVATE ${headers})
  endif()
endfunction()

function(quillcart_tune_test_targets dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    _quillcart_tune_test_target(${target})
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    quillcart_tune_test_targets(${subdir})
  endforeach()
endfunction()

cmake_language(DEFER CALL quillcart_tune_test_targets ${CMAKE_CURRENT_SOURCE_DIR})
