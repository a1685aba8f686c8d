# Reads the simulated player's record of an Apple Music playlist command (its request target, on
# the first line of stdin) and queue addition (its form body, the rest) with Python's own form
# parser: repeated keys, true/false flags and JSON-array values.
import sys, json, urllib.parse
target, body = sys.stdin.read().split("\n", 1)
q = urllib.parse.parse_qs(urllib.parse.urlsplit(target).query, keep_blank_values=True)
assert q["extra_song_ids"] == ["s0", "s1", "s2"], q
assert q["extra_song_titles"][1] == "A&B=C \u00fc", q
for key in ("extra_song_playability_known", "extra_song_has_play_parameters", "extra_song_is_playable"):
    assert q[key] == ["true"] * 3, (key, q[key])
assert q["extra_start_index"] == ["1"] and q["extra_song_mode"] == ["0"], q
f = urllib.parse.parse_qs(body, keep_blank_values=True, strict_parsing=True)
for key, values in f.items():
    assert len(values) == 1, key
assert json.loads(f["extra_song_ids"][0]) == ["s0", "s1", "s2"], f
assert json.loads(f["extra_song_titles"][0])[1] == "A&B=C \u00fc", f
assert json.loads(f["extra_song_is_playable"][0]) == ["true"] * 3, f
print("ok")
