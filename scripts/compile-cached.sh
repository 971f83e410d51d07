#!/bin/sh
# The compiler launcher that scripts/deps.sh gives a build when ccache is installed.
# Its first arguments, CCACHE_*=value, are ccache's settings for the build (given here
# rather than through env: each compile of a clone's build, mostly cache hits, then
# starts one program less); the rest is the compile, which goes through ccache.
#
# A precompiled header that it makes (-o *.gch) gets a checksum of its bytes beside it
# (*.gch.sum), written before any compile that uses the header starts; told so
# (CCACHE_PCH_EXTSUM), ccache hashes that small file instead of the header's hundreds of
# megabytes for every file that includes it. A compile that includes the header also
# hashes the checksum into its key (CCACHE_EXTRAFILES): the results ccache stored before
# the checksum was there, whose checks would read the whole header again, are left aside
# once, and the new ones stand for the clones.
#
# The header itself is kept in the cache uncompressed, in a namespace of its own, so a
# hit copies it into the build folder (a clone of its blocks where the file system has
# them) instead of unpacking it. It is never a hard link to the cached file: ccache marks
# a cached file as used at every hit, and through a link that would make another clone's
# header newer than the compiles made with it, which ninja and ccache then redo as misses.
# The old header is removed first.
while :; do
    case $1 in
    CCACHE_*=*)
        export "$1"
        shift
        ;;
    *) break ;;
    esac
done
out="" prev="" pch=""
for arg; do
    [ "$prev" = -o ] && out=$arg
    [ "$prev" = -include ] && [ -f "$arg.gch.sum" ] && pch=$arg.gch.sum
    prev=$arg
done
case $out in
*.gch) ;;
*)
    [ -z "$pch" ] || CCACHE_EXTRAFILES=${CCACHE_EXTRAFILES:+$CCACHE_EXTRAFILES:}$pch exec ccache "$@"
    exec ccache "$@"
    ;;
esac
rm -f "$out" "$out.sum"
CCACHE_NAMESPACE=${CCACHE_NAMESPACE:+$CCACHE_NAMESPACE-}linked-header CCACHE_NOCOMPRESS=1 CCACHE_FILECLONE=1 \
    ccache "$@" || exit
md5sum <"$out" >"$out.sum.tmp" && mv "$out.sum.tmp" "$out.sum"
