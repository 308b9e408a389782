#!/usr/bin/perl
eval 'exec /usr/bin/perl -x "$0" "$@"'
    if 0;
#!perl
# The tests' one shim viewer, put where hintro looks for a viewer (bin/notepad.exe). It notes
# each start beside itself: its process id and arguments ($0.args: the id, the count, then one
# argument a line), its environment ($0.env), its blocked and ignored signals ($0.signals) and
# the descriptors it was started with ($0.fds); $0.args is written last and whole. Every start
# also appends "PID COUNT ARGUMENTS" to $0.runs. Then it ends as $0.end says: "stay" for at
# most a minute, "release" once $0.release exists (or after five seconds), else at once.
# It is Perl, which takes the signal mask and the ignored signals as it finds them, where a
# shell would clear the mask as it starts; and it opens nothing before it has noted them.
# Without its first line, as a script with no #! that /bin/sh runs, its second starts Perl on it.
use strict;

# Each note is written under a name of this start's own, then put in place: starts at the same
# moment never leave a note half written, nor lose one.
sub note {
    my ($name, @lines) = @_;
    open(my $file, '>', "$0.$name.$$") or die "$0.$name.$$: $!";
    print $file map { "$_\n" } @lines;
    close($file);
    rename("$0.$name.$$", "$0.$name") or die "$0.$name: $!";
}

opendir(my $folder, "/proc/self/fd") or die "/proc/self/fd: $!";
my @fds = grep { /^\d+$/ && $_ != fileno($folder) } readdir($folder);
closedir($folder);
open(my $status, '<', "/proc/self/status") or die "/proc/self/status: $!";
my @signals = map { /^(SigBlk|SigIgn):\s*(\S+)/ ? ("$1: $2") : () } <$status>;
close($status);

note('env', map { "$_=$ENV{$_}" } sort keys %ENV);
note('signals', @signals);
note('fds', sort { $a <=> $b } @fds);
note('args', $$, scalar(@ARGV), @ARGV);
open(my $runs, '>>', "$0.runs") or die "$0.runs: $!";
print $runs join(' ', $$, scalar(@ARGV), @ARGV), "\n";
close($runs);

$ENV{PATH} = '/usr/bin:/bin';
my $end = '';
if (open(my $how, '<', "$0.end")) {
    $end = <$how> // '';
    chomp($end);
}
exec('sleep', '60') if $end eq 'stay';
if ($end eq 'release') {
    for (my $i = 0; $i < 100 && !-e "$0.release"; $i++) {
        select(undef, undef, undef, 0.05);
    }
}
