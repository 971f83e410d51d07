#!/bin/sh
# The compiler launcher that scripts/deps.sh gives a build when ccache is installed:
# each compile goes through ccache. A precompiled header that it makes (-o *.gch) gets
# a checksum of its bytes beside it (*.gch.sum), written before any compile that uses
# the header starts; told so (CCACHE_PCH_EXTSUM), ccache hashes that small file instead
# of the header's hundreds of megabytes for every file that includes it. A compile that
# includes the header also hashes the checksum into its key (CCACHE_EXTRAFILES): the
# results ccache stored before the checksum was there, whose checks would read the
# whole header again, are left aside once, and the new ones stand for the clones.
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
rm -f "$out.sum"
ccache "$@" || exit
md5sum <"$out" >"$out.sum.tmp" && mv "$out.sum.tmp" "$out.sum"
