#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the guitar fingering table that the build compiles in (chords/fingerings.txt).

For every chord name of names.txt, in its order, it searches every fingering in standard tuning
(E A D G B E, frets 0 to 15) that obeys the playing rules below, scores them, and keeps as many as
names.txt asks for: the most usual low shape first, then one fingering per region of the neck.
The fingerings of pinned.txt are kept at their places. The output depends on nothing but these
two files, so running it again gives the same table byte for byte.

Usage: generate.py [--report] [OUTPUT]
"""

import itertools
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
DEFAULT_OUTPUT = HERE.parent.parent / "chords" / "fingerings.txt"

NOTES = {"DO": 0, "RE": 2, "MI": 4, "FA": 5, "SOL": 7, "LA": 9, "SI": 11}
ROOTS = ["DO", "DO#", "RE", "RE#", "REb", "MI", "MIb", "FA", "FA#", "SOL", "SOL#", "SOLb",
         "LA", "LA#", "LAb", "SI", "SIb"]
ADDED_NOTES = ["DO", "REb", "RE", "MIb", "MI", "FA", "SOLb", "SOL", "LAb", "LA", "SIb", "SI"]
DEGREES = {"1": 0, "b2": 1, "2": 2, "b3": 3, "3": 4, "4": 5, "b5": 6, "5": 7, "#5": 8,
           "6": 9, "b7": 10, "7": 11}
SUFFIXES = {
    "": "1 3 5", "Maj": "1 3 5", "m": "1 b3 5", "4": "1 4 5", "sus": "1 4 5", "sus4": "1 4 5",
    "sus2": "1 2 5", "5": "1 5", "5-": "1 3 b5", "5+": "1 3 #5", "aug": "1 3 #5",
    "6": "1 3 5 6", "6/9": "1 2 3 5 6", "7": "1 3 5 b7", "7/4": "1 4 5 b7", "7sus4": "1 4 5 b7",
    "7/5-": "1 3 b5 b7", "7/5+": "1 3 #5 b7", "7/6": "1 3 5 6 b7", "7/11": "1 3 4 5 b7",
    "7+": "1 3 5 7", "maj7": "1 3 5 7", "maj7/11": "1 3 b5 5 7", "9": "1 2 3 5 b7",
    "9(b5)": "1 2 3 b5 b7", "9-": "1 b2 3 5 b7", "9+": "1 b3 3 5 b7", "9/7+": "1 2 3 5 7",
    "maj9": "1 2 3 5 7", "11": "1 2 4 5 b7", "11+": "1 2 3 b5 5 b7", "11/SI9": "1 b2 3 4 5 b7",
    "13": "1 2 4 6 b7", "dim": "1 b3 b5 6", "dim7": "1 b3 b5 6", "m6": "1 b3 5 6",
    "m7": "1 b3 5 b7", "m7+": "1 b3 5 7", "m7/5-": "1 b3 b5 b7", "m7/11": "1 b3 4 5 b7",
    "m7/SI9": "1 b2 b3 5 b7", "m9": "1 2 b3 5 b7", "m11": "1 2 b3 4 5 b7",
    "m13": "1 2 b3 5 6 b7",
}
THREE_STRING_SUFFIXES = {"5", "5-", "5+", "dim", "aug"}
OPEN_STRINGS = [4, 9, 2, 7, 11, 4]  # pitch classes of E A D G B E, low E first
HIGHEST_FRET = 15
LOW_POSITION = 4  # a first fingering is looked for with its lowest pressed fret up to here
MAX_SPAN = 4  # pressed frets at most this far apart: five frets under one hand


def pitch_class(note):
    value = NOTES[note.rstrip("#b")]
    if note.endswith("#"):
        value += 1
    elif note.endswith("b") and len(note) > 2 and note[:-1] in NOTES:
        value -= 1
    return value % 12


class Chord:
    """The notes a chord name allows and requires, as pitch classes."""

    def __init__(self, name):
        self.name = name
        root = max((r for r in ROOTS if name.startswith(r)), key=len)
        rest = name[len(root):]
        self.added = None
        if "/" in rest and rest.rsplit("/", 1)[1] in ADDED_NOTES:
            rest, added = rest.rsplit("/", 1)
            self.added = pitch_class(added)
        if rest not in SUFFIXES:
            raise ValueError(f"{name}: unknown suffix {rest!r}")
        self.suffix = rest
        self.root = pitch_class(root)
        degrees = SUFFIXES[rest].split()
        self.tones = {(self.root + DEGREES[d]) % 12 for d in degrees}
        optional = set()
        if "5" in degrees and rest != "5":
            optional.add((self.root + 7) % 12)
        if any(mark in rest for mark in ("9", "11", "13")):
            optional.add(self.root)
        self.required = self.tones - optional
        if self.added is not None:
            self.tones.add(self.added)
            self.required.add(self.added)
        self.min_strings = 3 if rest in THREE_STRING_SUFFIXES else 4

    def rule_key(self):
        return (frozenset(self.tones), frozenset(self.required), self.min_strings)


def pressed(frets):
    return [f for f in frets if f > 0]


def place_key(frets):
    """Lowest and highest pressed fret: the order of a name's fingerings."""
    p = pressed(frets)
    return (min(p), max(p)) if p else (0, 0)


def finger_runs(frets):
    """Fingers needed: per pressed fret, the runs of strings a finger or a barre holds down."""
    total = 0
    for fret in set(pressed(frets)):
        in_run = False
        for value in frets:
            if value == fret:
                if not in_run:
                    total += 1
                in_run = True
            elif value == 0 or 0 < value < fret:
                in_run = False
    return total


def span(frets):
    """Distance between the lowest and the highest pressed fret."""
    low, high = place_key(frets)
    return high - low


def inner_mutes(frets):
    sounding = [i for i, f in enumerate(frets) if f >= 0]
    return sum(1 for i in range(sounding[0], sounding[-1] + 1) if frets[i] < 0)


def sounding_notes(frets):
    return [(OPEN_STRINGS[i] + f) % 12 for i, f in enumerate(frets) if f >= 0]


def playable(frets, chord):
    notes = sounding_notes(frets)
    if len(notes) < chord.min_strings:
        return False
    present = set(notes)
    if not present <= chord.tones or not chord.required <= present:
        return False
    return finger_runs(frets) <= 4 and inner_mutes(frets) <= 1


_search_cache = {}


def all_fingerings(chord, span):
    """Every playable fingering whose pressed frets lie at most span frets apart."""
    cache_key = (chord.rule_key(), span)
    if cache_key in _search_cache:
        return _search_cache[cache_key]
    found = []
    open_choices = [[-1] + ([0] if OPEN_STRINGS[s] in chord.tones else []) for s in range(6)]
    for frets in itertools.product(*open_choices):
        if any(f >= 0 for f in frets) and playable(frets, chord):
            found.append(frets)
    for base in range(1, HIGHEST_FRET + 1):
        top = min(base + span, HIGHEST_FRET)
        choices = []
        for s in range(6):
            frets_here = [f for f in range(base, top + 1)
                          if (OPEN_STRINGS[s] + f) % 12 in chord.tones]
            choices.append(open_choices[s] + frets_here)
        for frets in itertools.product(*choices):
            if base in frets and playable(frets, chord):
                found.append(frets)
    _search_cache[cache_key] = found
    return found


def runs_over_mutes(frets):
    """Runs that would press a muted string too: awkward, though a finger can damp it."""
    count = 0
    for fret in set(pressed(frets)):
        held = [i for i, f in enumerate(frets) if f == fret]
        for a, b in zip(held, held[1:]):
            between = frets[a + 1:b]
            if between and -1 in between and not any(f == 0 or 0 < f < fret for f in between):
                count += 1
    return count


def full_barre(frets):
    """The lowest fret held by one finger from the lowest to the highest sounding string."""
    p = pressed(frets)
    if not p:
        return False
    sounding = [i for i, f in enumerate(frets) if f >= 0]
    low, high = sounding[0], sounding[-1]
    if frets[low] != min(p) or frets[high] != min(p) or high - low < 3:
        return False
    return all(f != 0 for f in frets[low:high + 1])


def score(frets, chord):
    """Lower is better: what a guitarist looks for in a chord shape."""
    notes = sounding_notes(frets)
    bass = notes[0]
    value = 0.0
    if chord.added is not None and bass == chord.added:
        value += 0.0
    elif bass == chord.root:
        value += 1.0 if chord.added is not None else 0.0
    else:
        value += 3.0
    value += 0.15 * next(i for i, f in enumerate(frets) if f >= 0)
    if chord.suffix == "5":
        value += 1.0 * max(0, 3 - len(notes))
        value += 1.0 * max(0, next(i for i, f in enumerate(frets) if f >= 0) - 1)
    else:
        value += 1.0 * (6 - len(notes))
    value += 2.0 * inner_mutes(frets) + 1.0 * runs_over_mutes(frets)
    p = pressed(frets)
    span = max(p) - min(p) if p else 0
    value += 0.35 * span + (2.0 if span > 3 else 0.0)
    value += 0.3 * finger_runs(frets)
    value += 0.5 * sum(1 for a, b in zip(frets, frets[1:]) if a > 0 and b > 0 and abs(a - b) >= 3)
    if full_barre(frets):
        value -= 0.5
    if p and max(p) >= 4:
        value += 1.0 * sum(1 for f in frets if f == 0)
    present = set(notes)
    if (chord.root + 7) % 12 in chord.tones and (chord.root + 7) % 12 not in present:
        value += 0.5
    if chord.root not in present:
        value += 1.5
    return value


def open_high(frets):
    """Open strings ringing while the hand is far from the nut."""
    p = pressed(frets)
    return bool(p) and max(p) >= 5 and 0 in frets


def first_score(frets, chord):
    """The first fingering shown: the familiar low shape, ringing open strings where it can."""
    p = pressed(frets)
    opens = sum(1 for f in frets if f == 0)
    open_bonus = 0.3 * min(2, opens) if not p or max(p) <= 3 else 0.0
    return score(frets, chord) - open_bonus + 0.15 * place_key(frets)[0]


def read_names(path):
    names = []
    for line in path.read_text().splitlines():
        if line.strip() and not line.startswith("#"):
            name, count = line.split()
            names.append((name, int(count)))
    return names


def read_shapes(path):
    """The usual shapes, in their order: (open, suffixes, root, frets)."""
    shapes = []
    for line in path.read_text().splitlines():
        if line.strip() and not line.startswith("#"):
            kind, suffixes, root, *frets = line.split()
            suffixes = ["" if s == "-" else s for s in suffixes.split(",")]
            frets = tuple(-1 if f == "x" else int(f) for f in frets)
            shapes.append((kind == "open", suffixes, root, frets))
    return shapes


def usual_shapes(name, shapes):
    """The usual shapes of a chord name, the one a guitarist learns first leading."""
    root = max((r for r in ROOTS if name.startswith(r)), key=len)
    suffix = name[len(root):]
    pitch = pitch_class(root)
    found = []
    movable = []
    for order, (is_open, suffixes, shape_root, frets) in enumerate(shapes):
        if suffix not in suffixes:
            continue
        if is_open:
            if shape_root == root:
                found.append(frets)
            continue
        shift = (pitch - pitch_class(shape_root)) % 12
        for move in (shift - 12, shift, shift + 12):
            moved = tuple(f if f < 0 else f + move for f in frets)
            if all(-1 <= f <= HIGHEST_FRET for f in moved):
                movable.append((place_key(moved), order, moved))
    found += [frets for _, _, frets in sorted(movable)]
    return found


def read_pinned(path):
    pinned = {}
    for line in path.read_text().splitlines():
        if line.strip() and not line.startswith("#"):
            fields = line.split()
            frets = tuple(map(int, fields[2:8]))
            # A pinned line obeys the rules as every generated one does: a hand spans five frets.
            if not playable(frets, Chord(fields[0])) or span(frets) > MAX_SPAN:
                raise ValueError(f"{fields[0]}: pinned fingering {frets} breaks the rules")
            pinned.setdefault(fields[0], {})[int(fields[1]) - 1] = frets
    return pinned


def choose(chord, count, pinned, notes, usual=()):
    """The name's fingerings in table order, pinned ones at their places: a usual shape first
    where the chord has one, the rest up the neck."""
    candidates = all_fingerings(chord, 3)
    if not candidates:
        candidates = all_fingerings(chord, MAX_SPAN)
    free_slots = [i for i in range(count) if i not in pinned]
    if not free_slots:
        return [pinned[i] for i in range(count)]
    if free_slots != list(range(free_slots[0], free_slots[-1] + 1)):
        raise ValueError(f"{chord.name}: pinned fingerings must not split the free places")
    lower = pinned[free_slots[0] - 1] if free_slots[0] > 0 else None
    upper = pinned[free_slots[-1] + 1] if free_slots[-1] + 1 < count else None

    def fits(frets):
        key = place_key(frets)
        return ((lower is None or key >= place_key(lower))
                and (upper is None or key <= place_key(upper))
                and frets not in pinned.values())

    pool = [f for f in candidates if fits(f) and not open_high(f)]
    if len(pool) < len(free_slots):
        wider = [f for f in all_fingerings(chord, MAX_SPAN) if fits(f) and not open_high(f)]
        notes.append(f"{chord.name}: {len(pool)} fingerings within 3 frets, "
                     f"{len(free_slots)} needed; frets 4 apart allowed")
        pool = wider
    scores = {f: score(f, chord) for f in pool}
    picks = []
    positions = [place_key(f)[0] for f in pinned.values()]
    playable_usual = [f for f in usual if f in set(candidates) and fits(f)]
    first_usual = free_slots[0] == 0 and bool(playable_usual)
    if first_usual:
        first = playable_usual[0]
        picks.append(first)
        positions.append(place_key(first)[0])
        pool = [f for f in pool if f != first]
    elif free_slots[0] == 0:
        low = [f for f in pool if place_key(f)[0] <= LOW_POSITION] or pool
        first = min(low, key=lambda f: (first_score(f, chord), f.count(0), f))
        picks.append(first)
        positions.append(place_key(first)[0])
        pool = [f for f in pool if place_key(f) > place_key(first)]
    for separation in (3, 2, 1, 0):
        while len(picks) < len(free_slots):
            spread = [f for f in pool if f not in picks
                      and all(abs(place_key(f)[0] - p) >= separation for p in positions)]
            if not spread:
                break
            best = min(spread, key=lambda f: (scores[f], f.count(0), f))
            picks.append(best)
            positions.append(place_key(best)[0])
    if len(picks) < len(free_slots):
        raise ValueError(f"{chord.name}: only {len(picks)} fingerings for {len(free_slots)} places")
    head = picks[:1] if free_slots[0] == 0 else []
    rest = sorted(picks[len(head):], key=lambda f: (place_key(f), scores[f], f))
    ordered = head + rest
    result = [pinned[i] if i in pinned else ordered[free_slots.index(i)] for i in range(count)]
    too_wide = [f for f in result if span(f) > MAX_SPAN]
    if too_wide:
        raise ValueError(f"{chord.name}: fingerings spanning more than five frets {too_wide}")
    # A usual first shape may stand higher than the next; the rest climb the neck.
    keys = [place_key(f) for f in result[1 if first_usual else 0:]]
    if keys != sorted(keys):
        raise ValueError(f"{chord.name}: fingerings out of order {result}")
    return result


HEADER = """\
# Guitar fingerings, one a line: chord name, then the fret of each string from low E to high E
# (-1 not played, 0 open). Generated by tools/fingerings/generate.py from its names.txt and
# pinned.txt. A line may be tuned by hand: the chords tests check every line against the rules.
"""


def main(argv):
    report = "--report" in argv
    args = [a for a in argv if a != "--report"]
    output = Path(args[0]) if args else DEFAULT_OUTPUT
    names = read_names(HERE / "names.txt")
    pinned = read_pinned(HERE / "pinned.txt")
    shapes = read_shapes(HERE / "shapes.txt")
    notes = []
    lines = [HEADER]
    width = max(len(n) for n, _ in names) + 1
    for name, count in names:
        chord = Chord(name)
        usual = usual_shapes(name, shapes)
        for frets in choose(chord, count, pinned.get(name, {}), notes, usual):
            lines.append(name.ljust(width) + " ".join(f"{f:>2}" for f in frets) + "\n")
    output.write_text("".join(lines))
    if report:
        for note in notes:
            print(note, file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
