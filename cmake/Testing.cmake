# How tests are written here (fixtures, GUI seams, what a test must prove): CONTRIBUTING.md.
# kelvaro_test(NAME name SOURCES ... DEPS ... LABEL folder [GUI] [SLOW])
# Builds one test executable, applies the project's warnings and registers it
# with CTest under the folder's label. GUI tests run on Qt's offscreen platform.
# SLOW tests carry their own label so a quick run can leave them out.
function(kelvaro_test)
  cmake_parse_arguments(ARG "GUI;SLOW" "NAME;LABEL" "SOURCES;DEPS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} kelvaro_test_support
    GTest::gtest GTest::gmock GTest::gtest_main kelvaro_warnings)
  add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME})
  set(labels ${ARG_LABEL})
  if(ARG_SLOW)
    list(APPEND labels slow)
  endif()
  # Tests never write into the user's own data folder (the log's fallback).
  set(env "TZ=UTC" "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data")
  if(ARG_GUI)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  set_tests_properties(${ARG_NAME} PROPERTIES LABELS "${labels}" ENVIRONMENT "${env}")
endfunction()
