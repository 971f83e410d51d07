#!/usr/bin/perl
# Writes a book of the cells a list of cells names with Spreadsheet::WriteExcel (.xls, BIFF 8),
# for xls-writers.py:   xls-writer.pl CELLS OUT.xls
# The list, one item a line, texts as hex of UTF-8:
#   sheet <name>
#   cell <row> <col> <kind> <format> <value>    kind: n s b e k (a formatted blank) f (a formula)
# The writer has no call for a truth value or an error of its own: those cells are left out
# (the formulas give them). Its formulas store no result of their own.
use strict;
use warnings;
use Encode qw(decode);
use Spreadsheet::WriteExcel;

my ($cells, $out) = @ARGV;
my $book = Spreadsheet::WriteExcel->new($out) or die "cannot write $out: $!";
my (%formats, $sheet);

sub text { return decode('UTF-8', pack('H*', $_[0])); }

open(my $in, '<', $cells) or die "cannot read $cells: $!";
while (my $line = <$in>) {
    chomp $line;
    my @f = split / /, $line, -1;
    if ($f[0] eq 'sheet') {
        $sheet = $book->add_worksheet(text($f[1]));
        next;
    }
    my ($r, $c, $kind, $code, $value) = ($f[1], $f[2], $f[3], text($f[4]), text($f[5]));
    $formats{$code} //= $book->add_format(num_format => $code);
    my $format = $formats{$code};
    if    ($kind eq 'n') { $sheet->write_number($r, $c, $value, $format); }
    elsif ($kind eq 's') { $sheet->write_string($r, $c, $value, $format); }
    elsif ($kind eq 'k') { $sheet->write_blank($r, $c, $format); }
    elsif ($kind eq 'f') { $sheet->write_formula($r, $c, "=$value", $format); }
    elsif ($kind ne 'b' && $kind ne 'e') { die "unknown kind in: $line\n"; }
}
close($in);
$book->close() or die "cannot write $out: $!";
