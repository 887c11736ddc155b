# Our own code is held to these warnings; third-party headers come in as system
# includes. The test command and CI make them errors (QW_WERROR); a person who
# builds the project with another compiler is not stopped by a new warning.
option(QW_WERROR "Treat warnings in our own code as errors" OFF)
function(qw_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
    -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
  if(QW_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# The build-time debug switch of the logging convention.
function(qw_debug_switch target)
  if(QW_DEBUG_LOG)
    target_compile_definitions(${target} PUBLIC QW_DEBUG_LOG=1)
  else()
    target_compile_definitions(${target} PUBLIC QW_DEBUG_LOG=0)
  endif()
endfunction()
