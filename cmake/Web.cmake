# The browser build (emcmake): the run-time's layers compiled for WebAssembly against the
# libraries that tools/web/build-libs.sh made from Debian's sources, the web host, and the
# page. No SDL, no tests, no native tools.
set(QUORVELT_WEB_DEPS "" CACHE PATH "Prefix of the WebAssembly libraries (tools/web/build-libs.sh)")
if(NOT EXISTS "${QUORVELT_WEB_DEPS}/lib/libpng16.a")
  message(FATAL_ERROR "QUORVELT_WEB_DEPS must name the prefix made by tools/web/build-libs.sh")
endif()

# The SSE2 kernels become WebAssembly SIMD through emscripten's SSE headers.
add_compile_options(-msimd128 -msse2)

function(quorvelt_web_library target file)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${QUORVELT_WEB_DEPS}/lib/${file}"
    INTERFACE_INCLUDE_DIRECTORIES "${QUORVELT_WEB_DEPS}/include" INTERFACE_LINK_LIBRARIES "${ARGN}")
endfunction()
# The native build's target names, so every layer links the same way.
quorvelt_web_library(ZLIB::ZLIB libz.a)
quorvelt_web_library(PNG::PNG libpng16.a ZLIB::ZLIB)
quorvelt_web_library(JPEG::JPEG libjpeg.a)
quorvelt_web_library(Quorvelt::Ogg libogg.a)
quorvelt_web_library(Quorvelt::Vorbis libvorbis.a Quorvelt::Ogg)
quorvelt_web_library(PkgConfig::VORBISFILE libvorbisfile.a Quorvelt::Vorbis)
find_package(Threads REQUIRED)

add_subdirectory(platform)
add_subdirectory(platform/web)
add_subdirectory(runtime)
add_subdirectory(video)
add_subdirectory(audio)
add_subdirectory(assets)
add_subdirectory(demo)
add_subdirectory(tools/web)
