# "#" in front of every field.
{ for (i = 1; i <= NF; i++) $i = "#" $i; print }
