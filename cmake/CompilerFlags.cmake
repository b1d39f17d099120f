# Warnings are part of the build's contract: the tree stays clean under -Wall -Wextra.
add_compile_options(-Wall -Wextra)
if(WARNINGS_AS_ERRORS)
  add_compile_options(-Werror)
endif()

# Sanitizers go on every target, tests included, so a fault is caught wherever it runs.
if(SANITIZE)
  add_compile_options(-fsanitize=${SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${SANITIZE})
endif()

# x86-64 always has SSE2; wider instruction sets are chosen at run time where they pay.
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()

# Fuzzing instruments every library for coverage; the fuzz targets add the driver.
if(QUORVELT_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
