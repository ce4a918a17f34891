# soak_plot.gp - the soak's resident memory over the run, as a PNG. soak.sh
# passes data (seconds, KiB per line), out, frames and warm (KiB after the
# warm-up).
set terminal pngcairo size 960,480 font "DejaVu Sans,10"
set output out
set title sprintf("Resident memory of the demo over %d unpaced frames of scripted play", frames)
set xlabel "seconds into the run"
set ylabel "resident memory (MiB)"
set grid
set key bottom right
set format y "%.1f"
# From a little below the warm-up level: the climb while the demo starts is
# off the bottom, what follows it in full.
set yrange [warm / 1024.0 - 4 : *]
set offsets 0, 0, 1, 0
plot data using 1:($2 / 1024.0) with lines linewidth 2 title "resident memory", \
     warm / 1024.0 with lines dashtype 2 title "after warm-up", \
     (warm + 1024) / 1024.0 with lines dashtype 3 title "limit: 1 MiB more"
