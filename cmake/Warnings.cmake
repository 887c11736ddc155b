# Warnings are errors in our own code; third-party headers come in as system includes.
function(qw_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
    -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough -Werror)
endfunction()

# The build-time debug switch of the logging convention.
function(qw_debug_switch target)
  if(QW_DEBUG_LOG)
    target_compile_definitions(${target} PUBLIC QW_DEBUG_LOG=1)
  else()
    target_compile_definitions(${target} PUBLIC QW_DEBUG_LOG=0)
  endif()
endfunction()
