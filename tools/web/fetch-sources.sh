#!/bin/sh
# Fetches Debian's source packages of the libraries the browser build compiles for
# WebAssembly: the versions of the installed native packages, through apt's ordinary client
# with a private source list, state and cache under DEPS. The machine's apt set-up is read,
# never changed. A package already unpacked is not fetched again.
# Usage: tools/web/fetch-sources.sh DEPS
set -eu

deps=${1:?usage: fetch-sources.sh DEPS}
mkdir -p "$deps"
deps=$(cd "$deps" && pwd)
apt_dir=$deps/apt
src_dir=$deps/src

# The native -dev packages whose sources are compiled.
dev_packages="zlib1g-dev libpng-dev libjpeg62-turbo-dev libogg-dev libvorbis-dev"

# "source version" of each, pinned to what is installed.
wanted() {
    for p in $dev_packages; do
        dpkg-query -W -f='${source:Package} ${source:Version}\n' "$p"
    done
}

# Debian's entries of the machine's sources, as deb-src, in a list of our own.
write_source_list() {
    mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    : >"$apt_dir/sources.list"
    if [ -f /etc/apt/sources.list ]; then
        grep -E '^deb[[:space:]].*/debian' /etc/apt/sources.list | sed 's/^deb[[:space:]]/deb-src /' >>"$apt_dir/sources.list" || true
    fi
    rm -f "$apt_dir/parts/"*
    for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        case $f in
            *.list) grep -E '^deb[[:space:]].*/debian' "$f" | sed 's/^deb[[:space:]]/deb-src /' >>"$apt_dir/sources.list" || true ;;
            *.sources)
                grep -q '^URIs:.*/debian' "$f" || continue
                sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/parts/$(basename "$f")" ;;
        esac
    done
}

apt_private() {
    apt-get -q -o Dir::Etc::SourceList="$apt_dir/sources.list" -o Dir::Etc::SourceParts="$apt_dir/parts" \
        -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" \
        -o APT::Sandbox::User=root "$@"
}

# The installed version first; where the archive has dropped it (a newer security revision
# replaced it), the other revisions of the same upstream release, newest first.
candidate_pins() {
    name=$1 version=$2
    echo "$version"
    apt-cache -o Dir::Etc::SourceList="$apt_dir/sources.list" -o Dir::Etc::SourceParts="$apt_dir/parts" \
        -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" showsrc "$name" |
        sed -n 's/^Version: //p' | while read -r v; do
            [ "${v%-*}" = "${version%-*}" ] && [ "$v" != "$version" ] && echo "$v"
        done | sort -u | sort -r -t: -k1,1 -V
}

# Downloads the first candidate the archive serves; prints its version.
download_source() {
    name=$1 version=$2 dir=$3
    for v in $(candidate_pins "$name" "$version"); do
        rm -rf "$dir" && mkdir -p "$dir"
        if (cd "$dir" && apt_private source --download-only "$name=$v" >&2); then
            [ "$v" = "$version" ] || echo "fetch-sources: $name $version is not served; using $v" >&2
            echo "$v"
            return 0
        fi
    done
    echo "fetch-sources: no source of $name ${version%-*} could be fetched" >&2
    return 1
}

missing=$(wanted | while read -r name version; do
    [ -f "$src_dir/$name/.unpacked-$version" ] || echo "$name=$version"
done)
if [ -z "$missing" ]; then
    echo "fetch-sources: every source package is already unpacked"
    exit 0
fi

command -v dpkg-source >/dev/null || { echo "fetch-sources: dpkg-source is missing (package dpkg-dev)" >&2; exit 1; }
write_source_list
apt_private update
for pin in $missing; do
    name=${pin%%=*}
    version=${pin#*=}
    # apt checks the files against the signed index; dpkg-source checks them against the .dsc.
    download_source "$name" "$version" "$src_dir/$name" >/dev/null
    dsc=$(ls "$src_dir/$name"/*.dsc)
    (cd "$src_dir/$name" && dpkg-source -x "$dsc" tree)
    touch "$src_dir/$name/.unpacked-$version"
done
echo "fetch-sources: unpacked$(echo " $missing" | tr '\n' ' ')"
