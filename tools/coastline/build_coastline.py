#!/usr/bin/env python3
"""Build the built-in coastline set of the path map from GSHHG.

The shorelines and rivers come from GSHHG (Wessel & Smith) through the GMT
program `gmt coast` (Debian packages gmt and gmt-gshhg-low).  Each piece of the
set is cut out of the GSHHG data, simplified to its fixed number of points,
rounded to 0.1 degree, checked against the fixed layout, and the whole set is
written as a C++ source file:

    python3 tools/coastline/build_coastline.py            # writes src/map/coastline/coastline_data.cpp
    python3 tools/coastline/build_coastline.py --preview world.png

Python 3 standard library only.  Any mismatch with the layout stops the tool
with a message and no output file is written.
"""

import argparse
import heapq
import math
import os
import struct
import subprocess
import sys
import zlib

TOOL_PATH = "tools/coastline/build_coastline.py"
DEFAULT_OUTPUT = "src/map/coastline/coastline_data.cpp"

# GSHHG's intermediate resolution (about 1 km), the finest in gmt-gshhg-low: the small
# islands still have enough distinct points at 0.1 degree.
RESOLUTION = "i"

PIECE_END = 200.0
SET_END = 500.0
POLYLINE_END = 999.0

TOTAL_POINTS = 1858
TOTAL_PIECES = 81
TOTAL_DOUBLES = 3896


class BuildError(Exception):
    pass


def fail(msg):
    raise BuildError(msg)


# --------------------------------------------------------------------------
# The layout: 18 polylines in their fixed order.  Every piece names where its
# shape comes from in GSHHG:
#   ("ring", seed)                 the smallest shoreline polygon holding seed
#   ("merge", seed_a, seed_b)      two islands drawn as one outline
#   ("eurasia", "europe"|"asia")   one of the two open mainland outlines
#   ("antarctica",)                the ice front, closed over the Ross Sea
#   ("river", waypoints)           the river network, mouth to source
#   ("fixed", points)              taken as it stands
# Seeds are (lon, lat) inside the land (or lake) the piece outlines.
# --------------------------------------------------------------------------

EUROPE_ASIA_NORTH = (60.0, 70.0)
EUROPE_ASIA_SOUTH = (38.5, 46.0)

# Centre of the Nile delta, where the two arms leave the main river.
NILE_DELTA_APEX = (31.0, 30.0)

POLYLINES = [
    {
        "what": "Africa; the Nile, the Blue Nile, the two arms of the Nile delta; Madagascar",
        "lon": (-17.0, 52.0), "lat": (-35.0, 37.1),
        "pieces": [
            {"name": "Africa", "closed": True, "points": 88, "source": ("ring", (20.0, 10.0)),
             "clockwise": True,
             "head": [(-17.0, 20.0), (-17.0, 23.0), (-15.0, 25.0), (-10.0, 30.0)]},
            {"name": "Nile", "closed": False, "points": 18,
             "source": ("river", [(31.25, 30.1), (31.05, 29.0), (32.9, 24.1), (32.5, 15.6),
                                  (31.65, 9.5), (31.6, 4.85), (31.4, 2.2), (33.2, 0.45)]),
             "head": [(31.0, 31.5), NILE_DELTA_APEX, (30.8, 28.5)],
             "pin_near": [(32.5, 15.6)]},
            {"name": "Blue Nile", "closed": False, "points": 4,
             "source": ("river", [(32.5, 15.6), (33.6, 13.55), (34.4, 11.8), (37.4, 11.6)]),
             "join": ("Nile", (32.5, 15.6))},
            {"name": "Rosetta arm", "closed": False, "points": 2,
             "source": ("river", [(31.15, 30.15), (30.35, 31.45)]),
             "head": [NILE_DELTA_APEX]},
            {"name": "Damietta arm", "closed": False, "points": 2,
             "source": ("river", [(31.15, 30.15), (31.85, 31.5)]),
             "head": [NILE_DELTA_APEX]},
            {"name": "Madagascar", "closed": True, "points": 11, "source": ("ring", (46.5, -19.0))},
        ],
    },
    {
        "what": "Australia and the islands of Oceania",
        "lon": (-159.8, 178.0), "lat": (-47.0, 22.2),
        "pieces": [
            {"name": "Australia", "closed": True, "points": 58, "source": ("ring", (134.0, -25.0))},
            {"name": "Celebes", "closed": True, "points": 17, "source": ("ring", (120.2, -2.0))},
            {"name": "Sumbawa", "closed": True, "points": 4, "source": ("ring", (117.0, -8.75))},
            {"name": "Timor", "closed": True, "points": 5, "source": ("ring", (125.5, -9.2))},
            {"name": "New Guinea", "closed": True, "points": 26, "source": ("ring", (140.0, -5.0))},
            {"name": "New Britain", "closed": True, "points": 4, "source": ("ring", (150.5, -5.6))},
            {"name": "New Caledonia", "closed": True, "points": 4, "source": ("ring", (165.5, -21.3))},
            {"name": "North Island", "closed": True, "points": 11, "source": ("ring", (175.5, -39.0))},
            {"name": "South Island", "closed": True, "points": 9, "source": ("ring", (170.5, -44.0))},
            {"name": "Tasmania", "closed": True, "points": 6, "source": ("ring", (146.5, -42.0))},
            {"name": "Hawaii", "closed": True, "points": 6, "source": ("ring", (-155.5, 19.6))},
            {"name": "Maui", "closed": True, "points": 5, "source": ("ring", (-156.3, 20.8))},
            {"name": "Oahu", "closed": True, "points": 5, "source": ("ring", (-158.0, 21.45))},
            {"name": "Kauai", "closed": True, "points": 5, "source": ("ring", (-159.5, 22.05))},
        ],
    },
    {
        "what": "South America; Tierra del Fuego",
        "lon": (-81.0, -35.0), "lat": (-55.0, 12.0),
        "pieces": [
            {"name": "South America", "closed": True, "points": 74, "source": ("ring", (-60.0, -10.0))},
            {"name": "Tierra del Fuego", "closed": True, "points": 5, "source": ("ring", (-68.5, -54.0))},
        ],
    },
    {
        "what": "North and Central America",
        "lon": (-168.0, -56.0), "lat": (8.0, 72.0),
        "pieces": [
            {"name": "North America", "closed": True, "points": 197, "source": ("ring", (-100.0, 45.0)),
             "reach": (-1, -168.0)},
        ],
    },
    {
        "what": "Hispaniola and Puerto Rico drawn as one outline; Cuba",
        "lon": (-85.0, -65.0), "lat": (17.0, 23.0),
        "pieces": [
            {"name": "Hispaniola and Puerto Rico", "closed": True, "points": 13,
             "source": ("merge", (-71.0, 19.0), (-66.5, 18.2))},
            {"name": "Cuba", "closed": True, "points": 14, "source": ("ring", (-79.5, 22.3))},
        ],
    },
    {
        "what": "Three large islands of the Canadian Arctic",
        "lon": (-125.0, -61.0), "lat": (62.0, 82.0),
        "pieces": [
            {"name": "Victoria Island", "closed": True, "points": 16, "source": ("ring", (-110.0, 71.0))},
            {"name": "Baffin Island", "closed": True, "points": 29, "source": ("ring", (-70.0, 69.0))},
            {"name": "Ellesmere Island", "closed": True, "points": 23, "source": ("ring", (-80.0, 80.0))},
        ],
    },
    {
        "what": "Greenland",
        "lon": (-71.0, -13.0), "lat": (60.0, 82.0),
        "pieces": [
            {"name": "Greenland", "closed": True, "points": 27, "source": ("ring", (-40.0, 72.0))},
        ],
    },
    {
        "what": "Europe; Corsica, Sardinia, Sicily, Crete, Cyprus",
        "lon": (-9.5, 60.0), "lat": (34.7, 71.5),
        "pieces": [
            {"name": "Europe", "closed": False, "points": 244, "source": ("eurasia", "europe")},
            {"name": "Corsica", "closed": True, "points": 6, "source": ("ring", (9.1, 42.1))},
            {"name": "Sardinia", "closed": True, "points": 6, "source": ("ring", (9.0, 40.0))},
            {"name": "Sicily", "closed": True, "points": 8, "source": ("ring", (14.0, 37.5))},
            {"name": "Crete", "closed": True, "points": 6, "source": ("ring", (24.9, 35.2))},
            {"name": "Cyprus", "closed": True, "points": 7, "source": ("ring", (33.0, 35.0))},
        ],
    },
    {
        "what": "Great Britain",
        "lon": (-6.0, 1.9), "lat": (50.0, 58.5),
        "pieces": [
            {"name": "Great Britain", "closed": True, "points": 50, "source": ("ring", (-2.0, 53.0))},
        ],
    },
    {
        "what": "Ireland; Iceland",
        "lon": (-25.0, -6.0), "lat": (51.5, 67.0),
        "pieces": [
            {"name": "Ireland", "closed": True, "points": 16, "source": ("ring", (-8.0, 53.3))},
            {"name": "Iceland", "closed": True, "points": 17, "source": ("ring", (-19.0, 65.0))},
        ],
    },
    {
        "what": "Asia; the Caspian Sea; the Volga; Yangtze, Yellow River; Tigris, Euphrates",
        "lon": (26.0, 190.0), "lat": (1.0, 77.0),
        "pieces": [
            {"name": "Asia", "closed": False, "points": 309, "source": ("eurasia", "asia"),
             "reach": (+1, 190.0)},
            {"name": "Caspian Sea", "closed": True, "points": 29, "source": ("lake", (50.5, 42.0))},
            {"name": "Volga", "closed": False, "points": 12,
             "source": ("river", [(47.9, 46.3), (44.5, 48.7), (45.4, 50.1), (46.0, 51.5), (49.4, 53.5),
                                  (48.4, 54.3), (49.1, 55.8), (47.25, 56.15), (44.0, 56.3), (40.9, 57.75),
                                  (39.9, 57.6), (38.85, 58.05), (35.9, 56.85), (34.3, 56.25),
                                  (32.6, 57.25)])},
            {"name": "Yangtze", "closed": False, "points": 13,
             "source": ("river", [(121.6, 31.4), (118.8, 32.05), (114.3, 30.6), (111.3, 30.7),
                                  (106.55, 29.55), (104.6, 28.8), (102.5, 26.5), (100.2, 26.9),
                                  (99.2, 29.5), (97.3, 33.0), (92.4, 34.2)])},
            {"name": "Yellow River", "closed": False, "points": 15,
             "source": ("river", [(119.0, 37.75), (117.0, 36.7), (113.6, 34.9), (110.3, 34.6),
                                  (110.6, 37.0), (111.1, 39.4), (110.0, 40.55), (107.4, 40.75),
                                  (106.3, 38.5), (103.8, 36.1), (101.5, 36.0), (98.0, 34.8)])},
            {"name": "Tigris", "closed": False, "points": 15,
             "source": ("river", [(48.55, 29.95), (47.8, 30.5), (47.4, 31.0), (47.15, 31.85),
                                  (45.8, 32.5), (44.4, 33.3), (43.9, 34.2), (43.15, 36.35),
                                  (42.2, 37.3), (40.2, 37.9)]),
             "pin_near": [(47.4, 31.0)]},
            {"name": "Euphrates", "closed": False, "points": 14,
             "source": ("river", [(47.4, 31.0), (46.25, 31.05), (44.4, 32.0), (43.3, 33.4),
                                  (40.9, 34.45), (39.0, 35.95), (38.0, 37.0), (38.3, 37.5),
                                  (38.5, 38.25), (38.75, 38.8), (39.5, 39.7), (41.0, 39.9)]),
             "join": ("Tigris", (47.4, 31.0))},
        ],
    },
    {
        "what": "Arctic islands north of Europe and Asia",
        "lon": (10.0, 183.0), "lat": (71.0, 82.0),
        "pieces": [
            {"name": "Nordaustlandet", "closed": True, "points": 6, "source": ("ring", (22.0, 79.8))},
            {"name": "Spitsbergen", "closed": True, "points": 8, "source": ("ring", (16.0, 78.5))},
            {"name": "Edgeoya", "closed": True, "points": 4, "source": ("ring", (22.5, 77.7))},
            {"name": "George Land", "closed": True, "points": 4, "source": ("ring", (49.0, 80.5))},
            {"name": "Novaya Zemlya", "closed": True, "points": 13,
             "source": ("merge", (60.0, 75.0), (55.0, 71.8))},
            {"name": "October Revolution Island", "closed": True, "points": 5,
             "source": ("ring", (96.5, 79.4))},
            {"name": "Bolshevik Island", "closed": True, "points": 5, "source": ("ring", (102.0, 78.6))},
            {"name": "Komsomolets Island", "closed": True, "points": 4, "source": ("ring", (95.0, 80.7))},
            {"name": "Kotelny Island", "closed": True, "points": 6, "source": ("ring", (139.5, 75.5))},
            {"name": "Wrangel Island", "closed": True, "points": 4, "source": ("ring", (-179.5, 71.2)),
             "reach": (+1, 183.0)},
        ],
    },
    {
        "what": "Sakhalin",
        "lon": (141.0, 145.0), "lat": (46.0, 55.0),
        "pieces": [
            {"name": "Sakhalin", "closed": True, "points": 18, "source": ("ring", (142.8, 50.0))},
        ],
    },
    {
        "what": "Japan",
        "lon": (127.5, 145.5), "lat": (26.0, 45.3),
        "pieces": [
            {"name": "Hokkaido", "closed": True, "points": 28, "source": ("ring", (143.0, 43.5)),
             "clockwise": False, "head": [(142.0, 45.3), (141.7, 45.2), (141.5, 43.9)]},
            {"name": "Honshu", "closed": True, "points": 71, "source": ("ring", (138.5, 36.5)),
             "clockwise": False},
            {"name": "Shikoku", "closed": True, "points": 14, "source": ("ring", (133.5, 33.7)),
             "clockwise": False},
            {"name": "Kyushu", "closed": True, "points": 24, "source": ("ring", (131.0, 32.5)),
             "clockwise": False},
            {"name": "Sado", "closed": True, "points": 5, "source": ("ring", (138.4, 38.05)),
             "clockwise": False},
            {"name": "Awaji", "closed": True, "points": 5, "source": ("ring", (134.83, 34.4)),
             "clockwise": False},
            {"name": "Tsushima", "closed": True, "points": 5, "source": ("ring", (129.35, 34.6)),
             "clockwise": False},
            {"name": "Fukue", "closed": True, "points": 5, "source": ("ring", (128.75, 32.7)),
             "clockwise": False},
            {"name": "Yakushima", "closed": True, "points": 5, "source": ("ring", (130.53, 30.35)),
             "clockwise": False},
            {"name": "Tanegashima", "closed": True, "points": 5, "source": ("ring", (130.98, 30.6)),
             "clockwise": False},
            {"name": "Amami Oshima", "closed": True, "points": 5, "source": ("ring", (129.4, 28.3)),
             "clockwise": False},
            {"name": "Okinawa", "closed": True, "points": 5, "source": ("ring", (127.9, 26.5)),
             "clockwise": False},
        ],
    },
    {
        "what": "The Philippines",
        "lon": (120.0, 127.0), "lat": (6.0, 19.0),
        "pieces": [
            {"name": "Luzon", "closed": True, "points": 12, "source": ("ring", (121.0, 16.0))},
            {"name": "Mindoro", "closed": True, "points": 5, "source": ("ring", (121.0, 13.0))},
            {"name": "Panay", "closed": True, "points": 5, "source": ("ring", (122.5, 11.1))},
            {"name": "Negros", "closed": True, "points": 5, "source": ("ring", (123.0, 10.0))},
            {"name": "Samar", "closed": True, "points": 5, "source": ("ring", (125.0, 12.0))},
            {"name": "Mindanao", "closed": True, "points": 12, "source": ("ring", (125.0, 7.5))},
        ],
    },
    {
        "what": "Taiwan, Hainan, Borneo, Sumatra, Java",
        "lon": (95.0, 122.0), "lat": (-9.0, 25.0),
        "pieces": [
            {"name": "Taiwan", "closed": True, "points": 9, "source": ("ring", (121.0, 23.7))},
            {"name": "Hainan", "closed": True, "points": 7, "source": ("ring", (109.7, 19.2))},
            {"name": "Borneo", "closed": True, "points": 20, "source": ("ring", (114.0, 1.0))},
            {"name": "Sumatra", "closed": True, "points": 7, "source": ("ring", (101.5, 0.0))},
            {"name": "Java", "closed": True, "points": 5, "source": ("ring", (110.0, -7.3))},
        ],
    },
    {
        "what": "Sri Lanka",
        "lon": (79.5, 82.0), "lat": (6.0, 10.0),
        "pieces": [
            {"name": "Sri Lanka", "closed": True, "points": 5,
             "source": ("fixed", [(80.0, 10.0), (82.0, 7.0), (80.0, 6.0), (79.5, 8.0), (80.0, 10.0)]),
             "check_ring": (80.7, 7.8)},
        ],
    },
    {
        "what": "Antarctica",
        "lon": (-160.0, 170.0), "lat": (-86.0, -62.0),
        "pieces": [
            {"name": "Antarctica", "closed": True, "points": 52, "source": ("antarctica",),
             "head": [(0.0, -72.0), (10.0, -70.0), (23.0, -71.0)],
             "tail": [(-38.0, -78.0), (-11.0, -71.0), (0.0, -72.0)],
             # the one step across the date line, over the Ross Sea
             "date_line_step": (170.0, -160.0)},
        ],
    },
]

# The Ross Sea: the ice front between these meridians crosses the date line,
# so the outline leaves it exactly on 170 E and comes back exactly on 160 W,
# one step apart.  Drawn as a straight line between the two projected points,
# that step is a short chord across the mouth of the Ross Ice Shelf; its
# longitude difference of 330 degrees is the only step of the whole set over
# 180 degrees.  (Going round the pole instead would draw a notch from the Ross
# Sea to the pole on every south-polar view.)
ROSS_WEST_LON = 170.0
ROSS_EAST_LON = -160.0


# --------------------------------------------------------------------------
# Reading GSHHG through gmt coast
# --------------------------------------------------------------------------

def run_gmt_coast(args):
    cmd = ["gmt", "coast", "-Rd", "-M"] + args
    try:
        out = subprocess.run(cmd, check=True, capture_output=True, text=True).stdout
    except FileNotFoundError:
        fail("gmt is not installed (Debian packages gmt and gmt-gshhg-low)")
    except subprocess.CalledProcessError as e:
        fail("'%s' failed: %s" % (" ".join(cmd), e.stderr.strip()))
    segments = []
    cur = None
    for line in out.splitlines():
        if line.startswith(">"):
            level = None
            words = line.replace(",", " ").split()
            if "Level" in words:
                level = int(words[words.index("Level") + 1])
            cur = []
            segments.append((level, cur))
            continue
        f = line.split()
        if len(f) >= 2:
            cur.append((float(f[0]), float(f[1])))
    return [(lev, s) for lev, s in segments if len(s) >= 2]


def end_key(p):
    lon = round(p[0], 6)
    if lon == -180.0:
        lon = 180.0
    return (lon, round(p[1], 6))


def unwrap(points):
    """Longitudes made continuous (no step larger than 180 degrees)."""
    out = [points[0]]
    for lon, lat in points[1:]:
        prev = out[-1][0]
        while lon - prev > 180.0:
            lon -= 360.0
        while lon - prev < -180.0:
            lon += 360.0
        out.append((lon, lat))
    return out


def stitch(segments):
    """Joins the binned segments of gmt coast into whole outlines.

    GSHHG is stored in bins; gmt coast writes every outline cut at the bin
    edges, and the cut ends of neighbouring bins carry identical coordinates
    (180 W and 180 E count as one meridian)."""
    by_start = {}
    for i, s in enumerate(segments):
        by_start.setdefault(end_key(s[0]), []).append(i)
    used = [False] * len(segments)
    rings, chains = [], []
    for i in range(len(segments)):
        if used[i]:
            continue
        used[i] = True
        chain = list(segments[i])
        while True:
            k = end_key(chain[-1])
            if k == end_key(chain[0]) and len(chain) > 2:
                rings.append(unwrap(chain))
                break
            nxt = [j for j in by_start.get(k, []) if not used[j]]
            if not nxt:
                chains.append(unwrap(chain))
                break
            used[nxt[0]] = True
            chain.extend(segments[nxt[0]][1:])
    return rings, chains


def signed_area(ring):
    """Area in square degrees on an equal-area plane; > 0 counter-clockwise."""
    a = 0.0
    for (x1, y1), (x2, y2) in zip(ring, ring[1:]):
        a += (x2 - x1) * (math.sin(math.radians(y1)) + math.sin(math.radians(y2))) * 0.5
    return -a * 180.0 / math.pi


def inside(ring, lon, lat):
    hit = False
    for (x1, y1), (x2, y2) in zip(ring, ring[1:]):
        if (y1 > lat) != (y2 > lat):
            x = x1 + (lat - y1) * (x2 - x1) / (y2 - y1)
            if x > lon:
                hit = not hit
    return hit


class Source:
    def __init__(self, resolution):
        self.resolution = resolution
        land, lakes, antarctic = [], [], []
        segs = run_gmt_coast(["-D" + resolution, "-W", "-A20/1/2"])
        rings, chains = stitch([s for lev, s in segs if lev == 1])
        for r in rings:
            if max(p[0] for p in r) - min(p[0] for p in r) > 359.0 and min(p[1] for p in r) < -60.0:
                antarctic.append(r)
            else:
                land.append(r)
        for c in chains:
            if max(p[0] for p in c) - min(p[0] for p in c) > 359.0 and min(p[1] for p in c) < -60.0:
                antarctic.append(c)
            else:
                fail("a shoreline could not be closed near (%.2f, %.2f)" % c[0])
        lake_rings, lake_chains = stitch([s for lev, s in segs if lev == 2])
        if lake_chains:
            fail("a lake shore could not be closed near (%.2f, %.2f)" % lake_chains[0][0])
        lakes = lake_rings
        if len(antarctic) != 1:
            fail("expected one Antarctic ice front around the pole, found %d" % len(antarctic))
        self.land = [normalise_ring(r) for r in land]
        self.lakes = [normalise_ring(r) for r in lakes]
        self.antarctic = antarctic[0]
        self.land_boxes = [(bbox(r), r) for r in self.land]
        self.lake_boxes = [(bbox(r), r) for r in self.lakes]
        self.rivers = [s for lev, s in run_gmt_coast(["-D" + resolution, "-I0", "-I1", "-I2", "-I3"])]

    def ring_at(self, seed, lakes=False):
        rings = self.lake_boxes if lakes else self.land_boxes
        best = None
        for (x0, x1, y0, y1), r in rings:
            if not y0 <= seed[1] <= y1:
                continue
            for shift in (0.0, 360.0, -360.0):
                if x0 <= seed[0] + shift <= x1 and inside(r, seed[0] + shift, seed[1]):
                    a = abs(signed_area(r))
                    if best is None or a < best[0]:
                        best = (a, r)
        if best is None:
            fail("no %s outline holds the point (%.2f, %.2f)" % ("lake" if lakes else "land", seed[0], seed[1]))
        return list(best[1])


def bbox(points):
    return (min(p[0] for p in points), max(p[0] for p in points),
            min(p[1] for p in points), max(p[1] for p in points))


def normalise_ring(r):
    """Shift a ring by whole turns so that it starts west of 180 E."""
    lo = min(p[0] for p in r)
    shift = 0.0
    while lo + shift < -180.0:
        shift += 360.0
    while lo + shift >= 180.0:
        shift -= 360.0
    return [(x + shift, y) for x, y in r]


# --------------------------------------------------------------------------
# Geometry helpers
# --------------------------------------------------------------------------

def dist(a, b):
    c = math.cos(math.radians((a[1] + b[1]) * 0.5))
    return math.hypot((a[0] - b[0]) * c, a[1] - b[1])


def seg_dist(p, a, b):
    """Distance of p from the segment ab in degrees of arc (flat locally)."""
    c = math.cos(math.radians(p[1]))
    ax, ay = (a[0] - p[0]) * c, a[1] - p[1]
    bx, by = (b[0] - p[0]) * c, b[1] - p[1]
    dx, dy = bx - ax, by - ay
    l2 = dx * dx + dy * dy
    t = 0.0 if l2 == 0.0 else max(0.0, min(1.0, -(ax * dx + ay * dy) / l2))
    return math.hypot(ax + t * dx, ay + t * dy)


def nearest_index(points, target):
    best, bi = None, -1
    for i, p in enumerate(points):
        d = dist(p, target)
        if best is None or d < best:
            best, bi = d, i
    return bi, best


def oriented(ring, clockwise):
    if (signed_area(ring) < 0) != clockwise:
        return list(reversed(ring))
    return list(ring)


def rotate_ring(ring, i):
    """The closed ring started at its vertex i."""
    core = ring[:-1]
    out = core[i:] + core[:i]
    return unwrap(out + [out[0]])


def move_edge(points, axis, side, target):
    """Moves the extreme of a piece along one axis (side +1 its maximum, -1 its
    minimum) to `target`.

    Only the part near that edge is compressed or stretched (a band four times
    as deep as the shift, at least one degree), so the rest of the outline keeps
    its true place."""
    vals = [p[axis] for p in points]
    edge = max(vals) if side > 0 else min(vals)
    if edge == target:
        return points
    s = target - side * max(1.0, 4.0 * abs(edge - target))
    out = []
    for p in points:
        v = p[axis]
        if (v - s) * side > 0:
            v = s + (v - s) * (target - s) / (edge - s)
        out.append((v, p[1]) if axis == 0 else (p[0], v))
    return out


def squeeze(points, lo, hi, axis):
    """Pulls a piece into [lo, hi] along one axis."""
    if max(p[axis] for p in points) > hi:
        points = move_edge(points, axis, +1, hi)
    if min(p[axis] for p in points) < lo:
        points = move_edge(points, axis, -1, lo)
    return [(min(hi, max(lo, x)), y) if axis == 0 else (x, min(hi, max(lo, y))) for x, y in points]


def tenth(v):
    return round(v * 10.0) / 10.0


def rounded(points):
    """Rounds to 0.1 degree and drops repeated consecutive points."""
    out = []
    for lon, lat in points:
        p = (tenth(lon), tenth(lat))
        if not out or out[-1] != p:
            out.append(p)
    return out


def triangle_area(a, b, c):
    k = math.cos(math.radians(b[1]))
    return abs((a[0] - b[0]) * k * (c[1] - b[1]) - (c[0] - b[0]) * k * (a[1] - b[1])) * 0.5


def segments_cross(a, b, c, d):
    def orient(p, q, r):
        v = (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0])
        return (v > 1e-12) - (v < -1e-12)

    if len({a, b, c, d}) < 4:
        return False
    return orient(a, b, c) * orient(a, b, d) < 0 and orient(c, d, a) * orient(c, d, b) < 0


def simplify_vw(points, target, pinned):
    """Visvalingam-Whyatt to a count: the point whose triangle with its two
    neighbours has the smallest area goes first, until the count is met.

    A point stays if taking it would leave a zero-length step (its neighbours
    are equal) or, near the end, would make the outline cross itself."""
    n = len(points)
    fixed_set = set(pinned) | {0, n - 1}
    prev = list(range(-1, n - 1))
    nxt = list(range(1, n + 1))
    alive = [True] * n
    stamp = [0] * n
    heap = []
    careful = 3 * target + 50

    def push(i):
        stamp[i] += 1
        if i in fixed_set:
            return
        a, c = points[prev[i]], points[nxt[i]]
        area = math.inf if a == c else triangle_area(a, points[i], c)
        heapq.heappush(heap, (area, i, stamp[i]))

    def would_cross(i):
        p, q = prev[i], nxt[i]
        a, b = points[p], points[q]
        k = 0
        while nxt[k] < n:
            m = nxt[k]
            if k not in (p, i) and m not in (i, q) and not (k == i or m == p):
                if segments_cross(a, b, points[k], points[m]):
                    return True
            k = m
        return False

    for i in range(1, n - 1):
        push(i)
    count = n
    while count > target:
        if not heap:
            fail("cannot thin %d points to %d" % (n, target))
        area, i, st = heapq.heappop(heap)
        if not alive[i] or st != stamp[i]:
            continue
        if area == math.inf:
            fail("cannot thin to %d points without a repeated point or a crossing" % target)
        if count <= careful and would_cross(i):
            stamp[i] += 1
            heapq.heappush(heap, (math.inf, i, stamp[i]))
            continue
        alive[i] = False
        count -= 1
        p, q = prev[i], nxt[i]
        nxt[p], prev[q] = q, p
        push(p)
        push(q)
    return [i for i in range(n) if alive[i]]


def simplify(points, target, pinned):
    """Keeps `target` of the points, always the pinned indices and both ends."""
    n = len(points)
    if len(set(pinned) | {0, n - 1}) > target:
        fail("%d fixed points do not fit in %d" % (len(set(pinned) | {0, n - 1}), target))
    if n < target:
        fail("only %d distinct points at 0.1 degree, %d needed" % (n, target))
    keep = simplify_vw(points, target, pinned)
    return [points[i] for i in keep]


# --------------------------------------------------------------------------
# Building the pieces
# --------------------------------------------------------------------------

def eurasia_chains(src):
    ring = src.ring_at((80.0, 50.0))
    ring = oriented(ring, clockwise=False)
    i_north, d_n = nearest_index(ring[:-1], EUROPE_ASIA_NORTH)
    i_south, d_s = nearest_index(ring[:-1], EUROPE_ASIA_SOUTH)
    if d_n > 0.5 or d_s > 0.5:
        fail("the Europe-Asia meeting points are not on the Eurasian coast (%.2f, %.2f)" % (d_n, d_s))
    r = rotate_ring(ring, i_north)
    k = (i_south - i_north) % (len(ring) - 1)
    one = r[:k + 1]
    other = list(reversed(r[k:]))
    # Counter-clockwise from the Kara Sea the coast runs west: that side is Europe.
    europe, asia = (one, other) if any(p[0] < 0.0 for p in one) else (other, one)
    if not any(p[0] < 0.0 for p in europe) or any(p[0] < 0.0 for p in asia):
        fail("could not tell Europe from Asia")
    return europe, asia


def antarctic_ring(src):
    chain = src.antarctic
    if chain[-1][0] < chain[0][0]:
        chain = list(reversed(chain))
    core = chain[:-1] if dist(chain[-1], (chain[0][0] + 360.0, chain[0][1])) < 1e-6 else chain
    core = [((lon + 180.0) % 360.0 - 180.0, lat) for lon, lat in core]
    n = len(core)

    def walk(i):
        """Vertices from i eastward, longitudes continuous."""
        return unwrap([core[(i + k) % n] for k in range(n)])

    def crossing(lon_cut, start):
        """Where the walk from `start` first crosses lon_cut south of 76 S."""
        w = walk(start)
        base = w[0][0]
        cut = lon_cut
        while cut < base:
            cut += 360.0
        for k in range(len(w) - 1):
            a, b = w[k], w[k + 1]
            if a[0] <= cut < b[0] and min(a[1], b[1]) < -76.0:
                t = (cut - a[0]) / (b[0] - a[0])
                return k, (lon_cut, a[1] + t * (b[1] - a[1]))
        fail("the Ross Sea ice front does not cross %.1f" % lon_cut)

    i_start, _ = nearest_index(core, (23.0, -71.0))
    k_w, p_w = crossing(ROSS_WEST_LON, i_start)
    west = [core[(i_start + k) % n] for k in range(k_w + 1)] + [p_w]
    i_east = (i_start + k_w + 1) % n
    k_e, p_e = crossing(ROSS_EAST_LON, i_east)
    i_after = (i_east + k_e + 1) % n
    i_end, _ = nearest_index(core, (-38.0, -78.0))
    east = [p_e] + [core[(i_after + k) % n] for k in range((i_end - i_after) % n + 1)]
    return west, east


def merged_ring(src, seed_a, seed_b, clockwise):
    """Two islands drawn as one outline.  Both are started where they come
    closest; the outline goes round the first, steps across to the start of the
    second, goes round it and steps back to the start of the first.  With both
    going the same way round, the two steps do not cross."""
    a = oriented(src.ring_at(seed_a), clockwise)
    b = oriented(src.ring_at(seed_b), clockwise)
    best = None
    ax0, ax1, ay0, ay1 = bbox(a)
    bx0, bx1, by0, by1 = bbox(b)
    near_b = [(i, p) for i, p in enumerate(a[:-1])
              if bx0 - 3 <= p[0] <= bx1 + 3 and by0 - 3 <= p[1] <= by1 + 3]
    near_a = [(j, q) for j, q in enumerate(b[:-1])
              if ax0 - 3 <= q[0] <= ax1 + 3 and ay0 - 3 <= q[1] <= ay1 + 3]
    for i, p in near_b:
        for j, q in near_a:
            d = dist(p, q)
            if best is None or d < best[0]:
                best = (d, i, j)
    _, i, j = best
    both = unwrap(rotate_ring(a, i) + rotate_ring(b, j))
    return both[:len(a)], both[len(a):]


class RiverNet:
    """The GSHHG river lines and the lakes and reservoirs they pass through, as a
    graph.  Other breaks of up to `gap` degrees may be bridged at a higher cost."""

    def __init__(self, segments, lakes, box, gap=1.2):
        self.nodes = []
        self.index = {}
        self.adj = []
        lo_x, hi_x, lo_y, hi_y = box

        def node(p):
            k = (round(p[0], 5), round(p[1], 5))
            if k not in self.index:
                self.index[k] = len(self.nodes)
                self.nodes.append(p)
                self.adj.append([])
            return self.index[k]

        ends = []
        # A river that runs through a lake or reservoir may follow its shore.
        for lines, cost, is_river in ((segments, 1.0, True), (lakes, 1.5, False)):
            for s in lines:
                if not any(lo_x <= x <= hi_x and lo_y <= y <= hi_y for x, y in s):
                    continue
                ids = [node(p) for p in s]
                for u, v in zip(ids, ids[1:]):
                    if u != v:
                        d = cost * dist(self.nodes[u], self.nodes[v])
                        self.adj[u].append((v, d))
                        self.adj[v].append((u, d))
                if is_river:
                    ends.extend([ids[0], ids[-1]])
                else:
                    # The river runs through the lake: it may cross it straight
                    # between any two places on its shore.
                    step = max(1, len(ids) // 80)
                    sample = ids[::step]
                    ends.extend(sample)
                    for a in range(len(sample)):
                        for b in range(a + 1, len(sample)):
                            u, v = sample[a], sample[b]
                            d = dist(self.nodes[u], self.nodes[v])
                            self.adj[u].append((v, d))
                            self.adj[v].append((u, d))
        grid = {}
        for i, p in enumerate(self.nodes):
            grid.setdefault((math.floor(p[0] / gap), math.floor(p[1] / gap)), []).append(i)
        for e in set(ends):
            p = self.nodes[e]
            gx, gy = math.floor(p[0] / gap), math.floor(p[1] / gap)
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    for j in grid.get((gx + dx, gy + dy), []):
                        if j == e:
                            continue
                        d = dist(p, self.nodes[j])
                        if d <= gap:
                            self.adj[e].append((j, 4.0 * d + 0.05))
                            self.adj[j].append((e, 4.0 * d + 0.05))

    def nearest(self, p):
        return nearest_index(self.nodes, p)

    def path(self, a, b):
        distv = {a: 0.0}
        prev = {}
        heap = [(0.0, a)]
        while heap:
            d, u = heapq.heappop(heap)
            if u == b:
                break
            if d > distv.get(u, math.inf):
                continue
            for v, w in self.adj[u]:
                nd = d + w
                if nd < distv.get(v, math.inf):
                    distv[v] = nd
                    prev[v] = u
                    heapq.heappush(heap, (nd, v))
        if b not in distv:
            return None
        out = [b]
        while out[-1] != a:
            out.append(prev[out[-1]])
        return [self.nodes[i] for i in reversed(out)]


def river_course(src, name, waypoints):
    xs = [p[0] for p in waypoints]
    ys = [p[1] for p in waypoints]
    box = (min(xs) - 3.0, max(xs) + 3.0, min(ys) - 3.0, max(ys) + 3.0)
    net = RiverNet(src.rivers, src.lakes, box)
    if not net.nodes:
        fail("no river data near its course")
    ids = []
    for w in waypoints:
        i, d = net.nearest(w)
        if d > 0.7:
            fail("no river line within 0.7 degree of (%.2f, %.2f)" % w)
        ids.append(net.index[(round(net.nodes[i][0], 5), round(net.nodes[i][1], 5))])
    course = [net.nodes[ids[0]]]
    for a, b in zip(ids, ids[1:]):
        leg = net.path(a, b)
        if leg is None:
            fail("the river lines do not connect (%.2f, %.2f) and (%.2f, %.2f)"
                 % (net.nodes[a] + net.nodes[b]))
        course.extend(leg[1:])
    return course


class Built:
    """What later pieces need from earlier ones."""

    def __init__(self):
        self.eurasia = None
        self.joins = {}  # (river, place) -> the point another river starts from


def tidy(seq):
    """Drops repeated consecutive points of a list of (point, pinned) pairs; a
    dropped point hands its pin to the one it repeats.  The last point stays
    (it closes an outline)."""
    out = []
    for p, pin in seq:
        if out and out[-1][0] == p:
            out[-1] = (p, out[-1][1] or pin)
        else:
            out.append((p, pin))
    return out


def finish_pinned(seq, n):
    seq = tidy(seq)
    pts = [p for p, _ in seq]
    return simplify(pts, n, [i for i, (_, pin) in enumerate(seq) if pin])


def loose(points):
    return [(p, False) for p in points]


def fixed(points):
    return [(p, True) for p in points]


def build_piece(src, poly, piece, built):
    kind = piece["source"][0]
    n = piece["points"]
    lon_lo, lon_hi = poly["lon"]
    lat_lo, lat_hi = poly["lat"]
    head = piece.get("head", [])
    tail = piece.get("tail", [])

    reach = piece.get("reach")

    def fit(points):
        if reach:
            points = move_edge(points, 0, reach[0], reach[1])
        points = squeeze(points, lon_lo, lon_hi, 0)
        points = squeeze(points, lat_lo, lat_hi, 1)
        return rounded(points)

    def finish(seq, n):
        if reach:
            # The piece must keep the point that reaches its stated extreme.
            i = max(range(len(seq)), key=lambda k: seq[k][0][0] * reach[0])
            seq[i] = (seq[i][0], True)
        return finish_pinned(seq, n)

    if kind == "fixed":
        pts = list(piece["source"][1])
        if "check_ring" in piece:
            ring = src.ring_at(piece["check_ring"])
            for p in pts[:-1]:
                d = min(seg_dist(p, a, b) for a, b in zip(ring, ring[1:]))
                if d > 0.5:
                    fail("(%.1f, %.1f) lies %.2f degree off the GSHHG shore" % (p[0], p[1], d))
        return pts

    if kind in ("ring", "lake", "merge"):
        cw = piece.get("clockwise", True)
        if kind == "merge":
            # The two starts stay, or the thinned outline could cut across
            # itself between the islands.
            ra, rb = merged_ring(src, piece["source"][1], piece["source"][2], cw)
            fa, fb = fit(ra), fit(rb)
            seq = fixed(fa[:1]) + loose(fa[1:-1]) + fixed(fb[:1]) + loose(fb[1:-1]) + fixed(fa[:1])
            return finish(seq, n)
        ring = oriented(src.ring_at(piece["source"][1], lakes=(kind == "lake")), cw)
        if head:
            # The outline starts with fixed points: it leaves the last of them
            # along the shore and comes back to the first.
            ring = rotate_ring(ring, nearest_index(ring[:-1], head[0])[0])
            i_last, d = nearest_index(ring[:-1], head[-1])
            if d > 1.5:
                fail("(%.1f, %.1f) is %.2f degree from the shore" % (head[-1][0], head[-1][1], d))
            if i_last > len(ring) // 5:
                fail("the fixed start does not run along the shore in this direction")
            chain = fit(ring[i_last:])
            seq = fixed(head) + loose(chain[1:-1]) + fixed([head[0]])
        else:
            # Start at the northernmost point: a stable, recognisable place.
            top = max(range(len(ring) - 1), key=lambda i: (ring[i][1], -ring[i][0]))
            chain = fit(rotate_ring(ring, top))
            seq = fixed([chain[0]]) + loose(chain[1:-1]) + fixed([chain[0]])
        return finish(seq, n)

    if kind == "eurasia":
        europe, asia = built.eurasia
        chain = fit(europe if piece["source"][1] == "europe" else asia)
        seq = fixed([EUROPE_ASIA_NORTH]) + loose(chain[1:-1]) + fixed([EUROPE_ASIA_SOUTH])
        return finish(seq, n)

    if kind == "antarctica":
        west, east = antarctic_ring(src)
        # The ice front is left exactly on the two meridians of the Ross Sea
        # (pulling the coast into range must not move those two points).
        leave = (ROSS_WEST_LON, tenth(west[-1][1]))
        come_back = (ROSS_EAST_LON, tenth(east[0][1]))
        west = fit(west)
        east = fit(east)
        seq = (fixed(head) + loose(west[1:-1]) + fixed([leave, come_back])
               + loose(east[1:-1]) + fixed(tail))
        # Thinned with the longitudes continuous across the date line (0 .. 360),
        # so that the areas and the crossing tests see the Ross Sea step as the
        # short step it is on the globe; then back into -180 .. 180.
        flat = unwrap([p for p, _ in seq])
        seq = [(q, pin) for q, (_, pin) in zip(flat, seq)]
        return [(tenth(lon - 360.0) if lon > 180.0 else lon, lat)
                for lon, lat in finish(seq, n)]

    if kind == "river":
        course = fit(river_course(src, piece["name"], piece["source"][1]))
        seq = loose(course)
        seq[0] = (seq[0][0], True)
        seq[-1] = (seq[-1][0], True)
        if "join" in piece:
            seq[0] = (built.joins[piece["join"]], True)
        if head:
            i_last, d = nearest_index(course, head[-1])
            if d > 0.7:
                fail("(%.1f, %.1f) is %.2f degree from the river" % (head[-1][0], head[-1][1], d))
            seq = fixed(head) + seq[i_last + 1:]
        for near in piece.get("pin_near", []):
            i, d = nearest_index([p for p, _ in seq], near)
            if d > 0.7:
                fail("no point near (%.2f, %.2f)" % near)
            seq[i] = (seq[i][0], True)
        out = finish(seq, n)
        for near in piece.get("pin_near", []):
            built.joins[(piece["name"], near)] = out[nearest_index(out, near)[0]]
        return out

    fail("unknown source kind %r" % kind)


def build(resolution):
    src = Source(resolution)
    built = Built()
    built.eurasia = eurasia_chains(src)
    result = []
    for poly in POLYLINES:
        pieces = []
        for piece in poly["pieces"]:
            try:
                pts = build_piece(src, poly, piece, built)
            except BuildError as e:
                fail("polyline %d, %s: %s" % (len(result), piece["name"], e))
            pieces.append(pts)
        result.append(pieces)
    return result


# --------------------------------------------------------------------------
# Checks of the finished set
# --------------------------------------------------------------------------

def crossings(pts):
    """Pairs of segments of a piece that cross each other (not at a shared end)."""
    def orient(a, b, c):
        v = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])
        return (v > 1e-12) - (v < -1e-12)

    segs = list(zip(pts, pts[1:]))
    closed = pts[0] == pts[-1]
    out = []
    for i in range(len(segs)):
        for j in range(i + 2, len(segs)):
            if closed and i == 0 and j == len(segs) - 1:
                continue
            (a, b), (c, d) = segs[i], segs[j]
            if len({a, b, c, d}) < 4:
                continue
            if (orient(a, b, c) * orient(a, b, d) < 0 and orient(c, d, a) * orient(c, d, b) < 0):
                out.append((i, j))
    return out


def check(result):
    problems = []
    if len(result) != 18:
        problems.append("%d polylines instead of 18" % len(result))
    for no, (poly, pieces) in enumerate(zip(POLYLINES, result)):
        lon_lo, lon_hi = poly["lon"]
        lat_lo, lat_hi = poly["lat"]
        if len(pieces) != len(poly["pieces"]):
            problems.append("polyline %d: %d pieces" % (no, len(pieces)))
        for want, pts in zip(poly["pieces"], pieces):
            name = "polyline %d, %s" % (no, want["name"])
            date_line_step = want.get("date_line_step")
            if len(pts) != want["points"]:
                problems.append("%s: %d points instead of %d" % (name, len(pts), want["points"]))
            if want["closed"] and pts[0] != pts[-1]:
                problems.append("%s: not closed" % name)
            if not want["closed"] and pts[0] == pts[-1]:
                problems.append("%s: an open line that closes" % name)
            for k, (lon, lat) in enumerate(pts):
                for v in (lon, lat):
                    if abs(v * 10.0 - round(v * 10.0)) > 1e-9:
                        problems.append("%s: %r is not a multiple of 0.1" % (name, v))
                if not (lon_lo <= lon <= lon_hi and lat_lo <= lat <= lat_hi):
                    problems.append("%s: point %d (%.1f, %.1f) outside the polyline's range" % (name, k, lon, lat))
                if k and pts[k - 1] == (lon, lat):
                    problems.append("%s: point %d repeats the one before" % (name, k))
                if k and abs(lon - pts[k - 1][0]) > 180.0 and (pts[k - 1][0], lon) != date_line_step:
                    problems.append("%s: step %d jumps %.1f degrees of longitude" % (name, k, lon - pts[k - 1][0]))
            if date_line_step:
                steps = [k for k in range(1, len(pts)) if abs(pts[k][0] - pts[k - 1][0]) > 180.0]
                if len(steps) != 1:
                    problems.append("%s: %d steps across the date line instead of one" % (name, len(steps)))
            # A piece that steps across the date line is tested for crossings with
            # its longitudes made continuous.
            for a, b in crossings(unwrap(pts) if date_line_step else pts):
                problems.append("%s: segments %d and %d cross" % (name, a, b))
            if want.get("head") and pts[:len(want["head"])] != list(want["head"]):
                problems.append("%s: does not start with its fixed points" % name)
            if want.get("tail") and pts[-len(want["tail"]):] != list(want["tail"]):
                problems.append("%s: does not end with its fixed points" % name)
            if want["source"][0] == "fixed" and pts != list(want["source"][1]):
                problems.append("%s: differs from its fixed outline" % name)
    flat = [p for pieces in result for pts in pieces for p in pts]
    if flat and (min(p[0] for p in flat) != -168.0 or max(p[0] for p in flat) != 190.0):
        problems.append("longitudes run %.1f .. %.1f, not -168.0 .. 190.0"
                        % (min(p[0] for p in flat), max(p[0] for p in flat)))
    if len(flat) != TOTAL_POINTS:
        problems.append("%d points instead of %d" % (len(flat), TOTAL_POINTS))
    pieces = sum(len(p) for p in result)
    if pieces != TOTAL_PIECES:
        problems.append("%d pieces instead of %d" % (pieces, TOTAL_PIECES))
    # Europe and Asia meet at both ends.
    europe, asia = result[7][0], result[10][0]
    for pts, name in ((europe, "Europe"), (asia, "Asia")):
        if pts[0] != EUROPE_ASIA_NORTH or pts[-1] != EUROPE_ASIA_SOUTH:
            problems.append("%s does not run from 60.0 E 70.0 N to 38.5 E 46.0 N" % name)
    if max(p[0] for p in asia) != 190.0:
        problems.append("Asia does not reach 190.0")
    if max(p[0] for pts in result[11] for p in pts) != 183.0:
        problems.append("the Arctic islands do not reach 183.0")
    return problems


def flatten(result):
    """The doubles of each polyline in the stored layout."""
    polylines = []
    for no, pieces in enumerate(result):
        d = []
        for k, pts in enumerate(pieces):
            for lon, lat in pts:
                d.extend([lon, lat])
            last = no == len(result) - 1 and k == len(pieces) - 1
            d.extend([SET_END, SET_END] if last else [PIECE_END, PIECE_END])
        d.append(POLYLINE_END)
        polylines.append(d)
    return polylines


def check_layout(polylines):
    problems = []
    total = sum(len(d) for d in polylines)
    if total != TOTAL_DOUBLES:
        problems.append("%d doubles instead of %d" % (total, TOTAL_DOUBLES))
    seps = ends = 0
    for no, d in enumerate(polylines):
        if d[-1] != POLYLINE_END or POLYLINE_END in d[:-1]:
            problems.append("polyline %d: 999.0 is not its last double only" % no)
        body = d[:-1]
        for lon, lat in zip(body[0::2], body[1::2]):
            if (lon, lat) == (PIECE_END, PIECE_END):
                seps += 1
            elif (lon, lat) == (SET_END, SET_END):
                ends += 1
            elif lon in (PIECE_END, SET_END) or lat in (PIECE_END, SET_END):
                problems.append("polyline %d: stray marker value" % no)
        want = (SET_END, SET_END) if no == 17 else (PIECE_END, PIECE_END)
        if tuple(body[-2:]) != want:
            problems.append("polyline %d does not end with %r" % (no, want))
    if seps != TOTAL_PIECES - 1 or ends != 1:
        problems.append("%d piece ends and %d set ends" % (seps, ends))
    return problems


# --------------------------------------------------------------------------
# Output
# --------------------------------------------------------------------------

def fmt(v):
    s = "%.1f" % v
    return "0.0" if s == "-0.0" else s


def write_cpp(path, result, polylines, resolution):
    lines = []
    lines.append("// Generated by %s from GSHHG (%s resolution); do not edit by hand." % (TOOL_PATH, {"i": "intermediate"}.get(resolution, resolution)))
    lines.append("// Shorelines and rivers: GSHHG by P. Wessel and W. H. F. Smith, LGPL-3.0-or-later.")
    lines.append("// Regenerate: python3 %s" % TOOL_PATH)
    lines.append("")
    lines.append('#include "map/coastline/coastline.h"')
    lines.append("")
    lines.append("namespace saku {")
    lines.append("namespace {")
    lines.append("")
    for no, (poly, pieces, d) in enumerate(zip(POLYLINES, result, polylines)):
        lines.append("// %d: %s (%d doubles)" % (no, poly["what"], len(d)))
        lines.append("const double kPolyline%d[] = {" % no)
        pos = 0
        for want, pts in zip(poly["pieces"], pieces):
            lines.append("    // %s, %d points" % (want["name"], len(pts)))
            row = []
            for lon, lat in pts:
                row.append("%s, %s," % (fmt(lon), fmt(lat)))
                if len(row) == 6:
                    lines.append("    " + " ".join(row))
                    row = []
            if row:
                lines.append("    " + " ".join(row))
            pos += 2 * len(pts)
            lines.append("    %s, %s," % (fmt(d[pos]), fmt(d[pos + 1])))
            pos += 2
        lines.append("    %s," % fmt(d[pos]))
        lines.append("};")
        lines.append("")
    lines.append("}  // namespace")
    lines.append("")
    lines.append("const CoastlineSet kCoastlineSet = {")
    names = ["kPolyline%d" % i for i in range(18)]
    lines.append("    {" + ", ".join(names[:6]) + ",")
    lines.append("     " + ", ".join(names[6:12]) + ",")
    lines.append("     " + ", ".join(names[12:]) + "},")
    lines.append("    {" + ", ".join(str(len(d)) for d in polylines) + "},")
    lines.append("};")
    lines.append("")
    lines.append("}  // namespace saku")
    tmp = path + ".tmp"
    with open(tmp, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(tmp, path)


def write_preview(path, result, scale=4.0, box=(-180.0, 190.0, -90.0, 90.0)):
    """An equirectangular picture of the set (box: west, east, south, north) for a look."""
    west, east, south, north = box
    w, h = int((east - west) * scale), int((north - south) * scale)
    if w <= 0 or h <= 0 or w * h > 40000000:
        fail("preview box or scale out of reason")
    px = bytearray(b"\x10\x10\x30" * (w * h))

    def put(x, y, c):
        if 0 <= x < w and 0 <= y < h:
            px[3 * (y * w + x):3 * (y * w + x) + 3] = c

    def line(a, b, c):
        x0, y0 = int(round((a[0] - west) * scale)), int(round((north - a[1]) * scale))
        x1, y1 = int(round((b[0] - west) * scale)), int(round((north - b[1]) * scale))
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        e = dx + dy
        while True:
            put(x0, y0, c)
            if x0 == x1 and y0 == y1:
                break
            e2 = 2 * e
            if e2 >= dy:
                e += dy
                x0 += sx
            if e2 <= dx:
                e += dx
                y0 += sy

    for lon in range(-180, 191, 10):
        line((lon, 90), (lon, -90), b"\x30\x30\x60")
    for lat in range(-90, 91, 10):
        line((-180, lat), (190, lat), b"\x30\x30\x60")
    for no, pieces in enumerate(result):
        for want, pts in zip(POLYLINES[no]["pieces"], pieces):
            c = b"\x60\xa0\xff" if want["source"][0] == "river" else b"\xff\xff\xff"
            for a, b in zip(pts, pts[1:]):
                line(a, b, c)
            for p in pts:
                put(int(round((p[0] - west) * scale)), int(round((north - p[1]) * scale)), b"\xff\x60\x60")
    raw = b"".join(b"\0" + bytes(px[3 * y * w:3 * (y + 1) * w]) for y in range(h))

    def chunk(t, data):
        return struct.pack(">I", len(data)) + t + data + struct.pack(">I", zlib.crc32(t + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--output", default=None, help="C++ file to write (default: %s in the repository)" % DEFAULT_OUTPUT)
    ap.add_argument("--preview", default=None, help="also write an equirectangular PNG of the set")
    ap.add_argument("--preview-scale", type=float, default=4.0, help="preview pixels per degree")
    ap.add_argument("--preview-box", type=float, nargs=4, metavar=("W", "E", "S", "N"),
                    default=(-180.0, 190.0, -90.0, 90.0), help="preview area in degrees")
    args = ap.parse_args()
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    output = args.output or os.path.join(root, DEFAULT_OUTPUT)
    try:
        result = build(RESOLUTION)
        problems = check(result)
        polylines = flatten(result)
        problems += check_layout(polylines)
        if problems:
            fail("the set does not have its fixed layout:\n  " + "\n  ".join(problems))
    except BuildError as e:
        print("build_coastline: %s" % e, file=sys.stderr)
        return 1
    if args.preview:
        try:
            write_preview(args.preview, result, args.preview_scale, tuple(args.preview_box))
        except BuildError as e:
            print("build_coastline: %s" % e, file=sys.stderr)
            return 1
    write_cpp(output, result, polylines, RESOLUTION)
    print("build_coastline: %d polylines, %d pieces, %d points, %d doubles -> %s"
          % (len(polylines), sum(len(p) for p in result), sum(len(x) for p in result for x in p),
             sum(len(d) for d in polylines), os.path.relpath(output, root)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
