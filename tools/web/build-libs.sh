#!/bin/bash
# Compiles the libraries of the browser build for WebAssembly from Debian's source packages
# (fetched by fetch-sources.sh) and installs them, static, into DEPS/prefix. A library whose
# version was built before is not built again.
# Usage: tools/web/build-libs.sh DEPS
set -eu

deps=${1:?usage: build-libs.sh DEPS}
here=$(cd "$(dirname "$0")" && pwd)
"$here/fetch-sources.sh" "$deps"
deps=$(cd "$deps" && pwd)
prefix=$deps/prefix
work=$deps/build
mkdir -p "$prefix" "$work"

# Debian's emscripten finds its acorn in the shared Node.js module folder.
export NODE_PATH=/usr/share/nodejs
export CFLAGS="-O3"
jobs=$(nproc)

# unpacked source tree of a source package; its version
tree() { echo "$deps/src/$1/tree"; }
# Names the version and the recipe, so a changed recipe builds again.
stamp() {
    local recipe
    recipe=$( (declare -f "$2" "${@:3}"; echo "$CFLAGS"; cat "$here"/*.h) | md5sum | cut -c1-8)
    echo "$prefix/.built-$1-$(ls -a "$deps/src/$1" | sed -n 's/^\.unpacked-//p')-$recipe"
}

# Runs a recipe once per version, from a clean build folder.
build() {
    name=$1 recipe=$2
    if [ -f "$(stamp "$name" "$recipe" autotools_recipe)" ]; then return 0; fi
    echo "build-libs: $name"
    rm -rf "${work:?}/$name" && mkdir -p "$work/$name"
    (cd "$work/$name" && $recipe "$(tree "$name")") >"$work/$name.log" 2>&1 || {
        tail -40 "$work/$name.log" >&2
        echo "build-libs: $name failed; the whole log is $work/$name.log" >&2
        exit 1
    }
    rm -f "$prefix/.built-$name-"*
    touch "$(stamp "$name" "$recipe" autotools_recipe)"
}

# Debian's tree has no Windows files, which its CMake build wants: use configure.
zlib_recipe() {
    cp -a "$1/." .
    emconfigure ./configure --static --prefix="$prefix"
    emmake make -j"$jobs" libz.a
    emmake make install
}

libpng_recipe() {
    emcmake cmake -S "$1" -B . -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF \
        -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
    cmake --build . -j"$jobs" --target png_static
    cmake --install .
}

# No x86 assembly; its type-size check fails under emscripten, so the size is given.
libjpeg_recipe() {
    emcmake cmake -S "$1" -B . -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DSIZE_T=4 -DWITH_SIMD=0 -DENABLE_SHARED=0 -DWITH_TURBOJPEG=0
    cmake --build . -j"$jobs" --target jpeg-static
    # Its install step wants the tools too: copy the library and the headers.
    mkdir -p "$prefix/lib" "$prefix/include"
    cp libjpeg.a "$prefix/lib/"
    cp jconfig.h "$1/jpeglib.h" "$1/jmorecfg.h" "$1/jerror.h" "$prefix/include/"
}

# configure runs its test programs under Node.js, which needs a loader in one file.
autotools_recipe() {
    src=$1
    shift
    EMCC_CFLAGS=-sSINGLE_FILE=1 emconfigure "$src/configure" --disable-shared --enable-static --prefix="$prefix" "$@"
    emmake make -j"$jobs"
    emmake make install
}

libogg_recipe() { autotools_recipe "$1"; }
# Debian's x86-64 build turns samples to integers rounding ties to even (vorbis_round.h).
libvorbis_recipe() {
    CFLAGS="$CFLAGS -include $here/vorbis_round.h" PKG_CONFIG_PATH=$prefix/lib/pkgconfig \
        autotools_recipe "$1" --with-ogg="$prefix" --disable-docs --disable-examples --disable-oggtest
}

build zlib zlib_recipe
build libpng1.6 libpng_recipe
build libjpeg-turbo libjpeg_recipe
build libogg libogg_recipe
build libvorbis libvorbis_recipe
echo "build-libs: every library is in $prefix"
