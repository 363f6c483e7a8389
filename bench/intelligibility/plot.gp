# WER against strength per effect, with the clean WER and, on the pitch shifters' panels, sox and
# rubberband at 6 semitones (slider 50). Called by run.sh with data='wer.dat' picture='out.png'.
set terminal png size 1400,720 font ",10"
set output picture
stats data using (strcol(1) eq 'clean' ? $3 : NaN) nooutput name 'CLEAN'
clean = CLEAN_max
set multiplot layout 2,4 title sprintf("Word error rate (pocketsphinx, 95 %% bootstrap interval); clean %.1f %%", clean)
set grid
set yrange [0:100]
set ylabel "WER %"
set key top left box opaque font ",8"
is(g) = strcol(1) eq g
do for [e in "Time_Pitch_Shift Freq_Pitch_Shift Warp Schroeder Phase_Vocoder SBB_Modulation Cher"] {
  set autoscale x
  set title system("echo ".e." | tr _ ' '")
  set xlabel "strength"
  pitch = (e eq "Time_Pitch_Shift" || e eq "Freq_Pitch_Shift" || e eq "Phase_Vocoder")
  if (pitch) {
    plot data using (is(e) ? $2 : NaN):3:4:5 with yerrorlines lw 2 pt 7 title "effect", \
         clean with lines dt 2 lc rgb "black" title "clean", \
         data using 2:(is("sox_pitch") ? $3 : NaN) with points pt 5 ps 1.5 title "sox pitch ±600", \
         data using 2:(is("rubberband") ? $3 : NaN) with points pt 9 ps 1.5 title "rubberband -p ±6", \
         data using 2:(is("rubberband_-F") ? $3 : NaN) with points pt 11 ps 1.5 title "rubberband -F -p ±6"
  } else {
    plot data using (is(e) ? $2 : NaN):3:4:5 with yerrorlines lw 2 pt 7 title "effect", \
         clean with lines dt 2 lc rgb "black" title "clean"
  }
}
set title "Peers at -6 / +6 semitones"
set xlabel "semitones"
set xrange [-8:8]
plot data using ($2 * 6 / 50):(is("sox_pitch") ? $3 : NaN):4:5 with yerrorlines pt 5 title "sox pitch", \
     data using ($2 * 6 / 50):(is("rubberband") ? $3 : NaN):4:5 with yerrorlines pt 9 title "rubberband", \
     data using ($2 * 6 / 50):(is("rubberband_-F") ? $3 : NaN):4:5 with yerrorlines pt 11 title "rubberband -F", \
     clean with lines dt 2 lc rgb "black" title "clean"
unset multiplot
