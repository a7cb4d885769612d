# Stage timing for the build scripts (sourced): "stage_begin NAME", the stage's commands, then
# "stage_end" prints how long NAME took, and appends "NAME<tab>seconds" to $TARNQUIL_STAGE_LOG
# when that is set (.ci/run prints the whole table at its end).
stage_begin() {
    stage_name="$1"
    stage_start="$SECONDS"
    echo "== $stage_name"
}

stage_end() {
    local seconds=$((SECONDS - stage_start))
    printf '== %s: %dm%02ds\n' "$stage_name" $((seconds / 60)) $((seconds % 60))
    if [ -n "${TARNQUIL_STAGE_LOG:-}" ]; then
        printf '%s\t%d\n' "$stage_name" "$seconds" >> "$TARNQUIL_STAGE_LOG"
    fi
}
