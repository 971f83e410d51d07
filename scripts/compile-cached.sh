#!/bin/sh
# The compiler launcher that scripts/deps.sh gives a build when ccache is installed:
# each compile goes through ccache. A precompiled header that it makes (-o *.gch) gets
# a checksum of its bytes beside it (*.gch.sum), written before any compile that uses
# the header starts; told so (CCACHE_PCH_EXTSUM), ccache hashes that small file instead
# of the header's hundreds of megabytes for every file that includes it.
out="" prev=""
for arg; do
    [ "$prev" = -o ] && out=$arg
    prev=$arg
done
case $out in
*.gch) ;;
*) exec ccache "$@" ;;
esac
rm -f "$out.sum"
ccache "$@" || exit
md5sum <"$out" >"$out.sum.tmp" && mv "$out.sum.tmp" "$out.sum"
