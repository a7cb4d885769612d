# shellcheck shell=bash
# Stage timing for the build scripts (sourced): "stage_begin NAME", the stage's commands, then
# "stage_end" prints how long NAME took, on the clock and in processor time (user and system,
# of every finished program the stage ran: on a machine that others share, the clock says
# little), and appends "NAME<tab>seconds<tab>processor seconds" to $TARNQUIL_STAGE_LOG when that
# is set (.ci/run prints the whole table at its end).
stage_begin() {
    stage_name="$1"
    stage_start="$SECONDS"
    stage_cpu_start="$(children_cpu_seconds)"
    echo "== $stage_name"
}

stage_end() {
    local seconds=$((SECONDS - stage_start)) cpu
    cpu=$(($(children_cpu_seconds) - stage_cpu_start))
    printf '== %s: %dm%02ds (processor time %dm%02ds)\n' "$stage_name" $((seconds / 60)) \
        $((seconds % 60)) $((cpu / 60)) $((cpu % 60))
    if [ -n "${TARNQUIL_STAGE_LOG:-}" ]; then
        printf '%s\t%d\t%d\n' "$stage_name" "$seconds" "$cpu" >> "$TARNQUIL_STAGE_LOG"
    fi
}

# The user and system time of this shell's finished children and their own finished children,
# in whole seconds (cutime and cstime of /proc/PID/stat; $$ names this shell in a subshell too).
children_cpu_seconds() {
    local fields
    read -r -a fields < "/proc/$$/stat"
    echo $(((fields[15] + fields[16]) / stage_ticks))
}
stage_ticks="$(getconf CLK_TCK)"
