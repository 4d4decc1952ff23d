# Sourced by the Ardour tests. A scratch home keeps the user's Ardour
# configuration, plug-in cache and Kestu settings out of a run, and the run
# out of them. Needs $scratch, $library and $preload (a sanitizer runtime to
# load before the host, or nothing).

export HOME="$scratch/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
mkdir -p "$HOME"

# Ardour's VST scanner loads the library in a process of its own and caches
# what it found; the Lua tool and the GUI only read that cache, and trust a
# record only when it is newer than the library (one-second resolution).
ardour_scan() {
    LD_LIBRARY_PATH=/usr/lib/ardour7 LD_PRELOAD="$preload" /usr/lib/ardour7/ardour-vst-scanner -f "$library" </dev/null
    record="$XDG_CACHE_HOME/ardour7/vst/$(printf '%s' "$library" | sha1sum | cut -d' ' -f1)-x64.v2i"
    [ -f "$record" ] || { echo "no scan record at $record" >&2; exit 1; }
    touch -d "@$(( $(stat -c %Y "$library") + 2 ))" "$record"
}

# No first-run wizard, no audio set-up dialog in the GUI: the Dummy backend
# starts at once.
ardour_gui_config() {
    mkdir -p "$XDG_CONFIG_HOME/ardour7"
    : >"$XDG_CONFIG_HOME/ardour7/.a7"
    cat >"$XDG_CONFIG_HOME/ardour7/config" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="try-autostart-engine" value="1"/>
    <Option name="hide-dummy-backend" value="0"/>
  </Config>
  <Extra>
    <AudioMIDISetup backend="None (Dummy)">
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="Silence" input-device="" output-device="" sample-rate="48000" buffer-size="1024" n-periods="0" input-latency="0" output-latency="0" input-channels="0" output-channels="0" active="1" use-buffered-io="0" midi-option="" lru="1"/>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
XML
}
