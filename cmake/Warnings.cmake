# One set of warning flags for every target of the project. -Wnull-dereference
# is left out: at -O2, GCC reports it inside Qt's and the standard library's
# inline code, where no null pointer can arise.
add_library(kelvaro_warnings INTERFACE)
target_compile_options(kelvaro_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
  -Wformat=2 -Wimplicit-fallthrough)
if(KELVARO_WARNINGS_AS_ERRORS)
  target_compile_options(kelvaro_warnings INTERFACE -Werror)
endif()

# kelvaro_library(NAME folder SOURCES ... DEPS ...): the library of one folder.
function(kelvaro_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE kelvaro_warnings)
endfunction()
