#!/usr/bin/perl
# Reads the tags of a compound index through Perl's XBase module, one request per input line:
#   walk <tab> TAG <tab> TYPE           every record number in tag order, on one line
#   seek <tab> TAG <tab> TYPE <tab> KEY the record of the first key not below KEY, or "none"
# TYPE is the key's field type letter ("C" or "N").
use strict;
use warnings;
use XBase;
use XBase::Index;

my ($dbf, $cdx) = @ARGV;
my $table = XBase->new($dbf) or die XBase->errstr;
binmode STDIN;
binmode STDOUT;
while (my $line = <STDIN>) {
  chomp $line;
  my ($command, $tag, $type, $key) = split /\t/, $line, 4;
  my $index = XBase::Index->new($cdx, 'dbf' => $table, 'tag' => $tag, 'type' => $type)
    or die XBase::Index->errstr;
  if ($command eq 'walk') {
    $index->prepare_select;
    my @records;
    while (my ($k, $recno) = $index->fetch) { push @records, $recno; }
    print join(' ', @records), "\n";
  } else {
    $index->prepare_select_eq($key);
    my ($k, $recno) = $index->fetch;
    print defined $recno ? "$recno\n" : "none\n";
  }
}
