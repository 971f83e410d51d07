# The zeros that begin field 1 deleted (a field of zeros only stays).
$1 !~ /^0+$/ { sub(/^0+/, "", $1) }
{ print }
