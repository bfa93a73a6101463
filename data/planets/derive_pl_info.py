#!/usr/bin/env python3
"""Writes pl_info.tsv, the readable table from which the build makes CATALOGS/PL_INFO.DAT.

Sources of the typed values below:
 - planets, Sun, Moon: NASA GSFC Planetary, Sun and Moon Fact Sheets (Williams, nssdc.gsfc.nasa.gov),
   mass ratios Sun/planet from the IAU 2009 system of astronomical constants (Luzum et al. 2011),
   Pluto from the NASA Pluto fact sheet;
 - moons: JPL Solar System Dynamics "Planetary Satellite Physical Parameters" and "Planetary
   Satellite Mean Elements" tables (ssd.jpl.nasa.gov), mean radii and triaxial sizes from the
   IAU WGCCRE report 2015 (Archinal et al. 2018).
Derived here: a moon's mass ratio (moon / planet), surface gravity (Earth = 1, g0 = 9.80665 m/s^2,
G = 6.6743e-11), synodic period seen from the Sun (1 / |1/P - 1/P_planet|, retrograde P counted
negative) and greatest elongation at mean opposition (a / ((a_planet - 1 AU)), as deg, arcmin, arcsec).
Unknown values are 0 (the information pages show 0 as "not given").
"""
import math

AU = 149597870.66
G = 6.6743e-11
G0 = 9.80665

# name, sidereal period d, rotation d, obliquity deg, Sun/body mass, geometric albedo, density,
# equatorial diameter km, 1/flattening, escape km/s, gravity (Earth=1), synodic d, a AU, e, mass kg
planets = [
    ("Mercury", 87.969, 58.646, 0.034, 6023600.0, 0.142, 5.427, 4879.4, 0, 4.3, 0.378, 115.88, 0.387098, 0.205630, 3.3011e23),
    ("Venus", 224.701, -243.025, 177.36, 408523.71, 0.689, 5.243, 12103.6, 0, 10.36, 0.907, 583.92, 0.723332, 0.006772, 4.8675e24),
    ("Earth", 365.256, 0.99727, 23.4393, 332946.05, 0.434, 5.514, 12756.3, 298.257, 11.19, 1.0, 0, 1.000001, 0.016709, 5.9724e24),
    ("Mars", 686.980, 1.02596, 25.19, 3098703.6, 0.170, 3.933, 6792.4, 169.8, 5.03, 0.377, 779.94, 1.523679, 0.093400, 6.4171e23),
    ("Jupiter", 4332.589, 0.41354, 3.13, 1047.3486, 0.538, 1.326, 142984, 15.41, 59.5, 2.36, 398.88, 5.2044, 0.0489, 1.89819e27),
    ("Saturn", 10759.22, 0.44401, 26.73, 3497.902, 0.499, 0.687, 120536, 10.21, 35.5, 0.916, 378.09, 9.5826, 0.0565, 5.6834e26),
    ("Uranus", 30685.4, -0.71833, 97.77, 22902.98, 0.488, 1.270, 51118, 43.61, 21.3, 0.889, 369.66, 19.2184, 0.046381, 8.6813e25),
    ("Neptune", 60189.0, 0.67125, 28.32, 19412.24, 0.442, 1.638, 49528, 58.54, 23.5, 1.12, 367.49, 30.110387, 0.009456, 1.02413e26),
    ("Pluto", 90560.0, -6.3872, 122.53, 1.5261e8, 0.52, 1.854, 2376.6, 0, 1.21, 0.063, 366.73, 39.482, 0.2488, 1.303e22),
]
# Moon and Sun as planets do (the Moon: mass as a fraction of the Earth's, like the other moons).
moon = ("Moon", 27.3217, 27.3217, 6.68, 0.0123000371, 0.12, 3.344, 3474.8, 833.0, 2.38, 0.1654, 29.5306, 384400.0 / AU, 0.0549)
sun = ("Sun", 0, 25.38, 7.25, 1.0, 0, 1.408, 1391400, 0, 617.7, 27.95, 0, 0, 0)

# name, planet index, period d (negative retrograde), rotation d (0 unknown), a km, e, mass kg,
# albedo, density (0 unknown), three diameters km (0 when only one is known)
moons = [
    ("Phobos", 3, 0.31891, 0.31891, 9376, 0.0151, 1.0659e16, 0.071, 1.876, 26.8, 22.4, 18.4),
    ("Deimos", 3, 1.26244, 1.26244, 23458, 0.0002, 1.4762e15, 0.068, 1.471, 15.0, 12.2, 10.4),
    ("Io", 4, 1.769138, 1.769138, 421800, 0.0041, 8.9319e22, 0.63, 3.528, 3643.2, 3637.4, 3630.6),
    ("Europa", 4, 3.551181, 3.551181, 671100, 0.0094, 4.7998e22, 0.67, 3.013, 3121.6, 0, 0),
    ("Ganymede", 4, 7.154553, 7.154553, 1070400, 0.0013, 1.4819e23, 0.43, 1.942, 5268.2, 0, 0),
    ("Callisto", 4, 16.689018, 16.689018, 1882700, 0.0074, 1.0759e23, 0.22, 1.834, 4820.6, 0, 0),
    ("Amalthea", 4, 0.498179, 0.498179, 181400, 0.0032, 2.08e18, 0.09, 0.857, 250.0, 146.0, 128.0),
    ("Himalia", 4, 250.56, 0.324, 11461000, 0.162, 4.2e18, 0.04, 0, 139.6, 0, 0),
    ("Elara", 4, 259.64, 0.5, 11741000, 0.217, 8.7e17, 0.04, 0, 79.9, 0, 0),
    ("Pasiphae", 4, -743.63, 0, 23624000, 0.409, 3.0e17, 0.04, 0, 57.8, 0, 0),
    ("Sinope", 4, -758.9, 0, 23939000, 0.250, 7.5e16, 0.04, 0, 35.0, 0, 0),
    ("Lysithea", 4, 259.2, 0, 11717000, 0.112, 6.3e16, 0.04, 0, 42.2, 0, 0),
    ("Carme", 4, -734.2, 0, 23404000, 0.253, 1.3e17, 0.04, 0, 46.7, 0, 0),
    ("Ananke", 4, -629.8, 0, 21276000, 0.244, 3.0e16, 0.04, 0, 29.1, 0, 0),
    ("Leda", 4, 240.92, 0, 11165000, 0.164, 1.1e16, 0.04, 0, 21.5, 0, 0),
    ("Thebe", 4, 0.6745, 0.6745, 221900, 0.0175, 4.3e17, 0.047, 0, 116.0, 98.0, 84.0),
    ("Adrastea", 4, 0.29826, 0.29826, 129000, 0.0015, 2.0e15, 0.1, 0, 20.0, 16.0, 14.0),
    ("Metis", 4, 0.294779, 0.294779, 128000, 0.0002, 3.6e16, 0.061, 0, 60.0, 40.0, 34.0),
    ("Mimas", 5, 0.942422, 0.942422, 185540, 0.0196, 3.7493e19, 0.962, 1.149, 415.6, 393.4, 381.2),
    ("Enceladus", 5, 1.370218, 1.370218, 238040, 0.0047, 1.08022e20, 1.375, 1.609, 513.2, 502.8, 496.6),
    ("Tethys", 5, 1.887802, 1.887802, 294670, 0.0001, 6.17449e20, 1.229, 0.984, 1076.8, 1057.4, 1052.6),
    ("Dione", 5, 2.736915, 2.736915, 377420, 0.0022, 1.095452e21, 0.998, 1.478, 1128.8, 1122.6, 1119.2),
    ("Rhea", 5, 4.518212, 4.518212, 527070, 0.0010, 2.306518e21, 0.949, 1.236, 1532.4, 1525.6, 1524.4),
    ("Titan", 5, 15.945421, 15.945421, 1221870, 0.0288, 1.3452e23, 0.22, 1.880, 5149.5, 0, 0),
    ("Hyperion", 5, 21.276609, 13.0, 1500880, 0.1230, 5.6199e18, 0.3, 0.544, 360.2, 266.0, 205.4),
    ("Iapetus", 5, 79.3215, 79.3215, 3560840, 0.0286, 1.805635e21, 0.6, 1.088, 1492.0, 1492.0, 1424.0),
    ("Phoebe", 5, -550.564636, 0.3867, 12947780, 0.1562, 8.292e18, 0.081, 1.638, 218.8, 217.0, 203.6),
    ("Ariel", 6, 2.520379, 2.520379, 190900, 0.0012, 1.251e21, 0.53, 1.592, 1162.2, 1155.8, 1155.4),
    ("Umbriel", 6, 4.144177, 4.144177, 266000, 0.0039, 1.275e21, 0.26, 1.39, 1169.4, 0, 0),
    ("Titania", 6, 8.705872, 8.705872, 436300, 0.0011, 3.4e21, 0.35, 1.711, 1576.8, 0, 0),
    ("Oberon", 6, 13.463239, 13.463239, 583500, 0.0014, 3.076e21, 0.31, 1.63, 1522.8, 0, 0),
    ("Miranda", 6, 1.413479, 1.413479, 129900, 0.0013, 6.4e19, 0.32, 1.2, 480.0, 468.4, 465.8),
    ("Triton", 7, -5.876854, 5.876854, 354759, 0.000016, 2.139e22, 0.76, 2.061, 2706.8, 0, 0),
    ("Nereid", 7, 360.13619, 0.48, 5513818, 0.7507, 3.1e19, 0.155, 0, 340.0, 0, 0),
    ("Charon", 8, 6.3872304, 6.3872304, 19591, 0.0002, 1.586e21, 0.38, 1.702, 1212.0, 0, 0),
]


def dms(deg):
    s = round(deg * 3600)
    return s // 3600, (s // 60) % 60, s % 60


def fmt(v):
    return "%.10g" % v


rows = []
for i, p in enumerate(planets):
    name, per, rot, obl, ratio, alb, dens, diam, invf, esc, grav, syn, a, e, _ = p
    rows.append([i, name, per, rot, *dms(obl), 10, ratio, alb, dens, diam, invf, esc, grav, syn, a, e])
name, per, rot, obl, ratio, alb, dens, diam, invf, esc, grav, syn, a, e = moon
rows.append([9, name, per, rot, *dms(obl), 2, ratio, alb, dens, diam, invf, esc, grav, syn, a * AU, e])
name, per, rot, obl, ratio, alb, dens, diam, invf, esc, grav, syn, a, e = sun
rows.append([10, name, per, rot, *dms(obl), -1, ratio, alb, dens, diam, invf, esc, grav, syn, a, e])
for k, m in enumerate(moons):
    name, planet, per, rot, a, e, mass, alb, dens, d1, d2, d3 = m
    pl = planets[planet]
    ratio = mass / pl[14]
    r = d1 * 1000 / 2 if not d2 else (d1 * d2 * d3) ** (1 / 3) * 1000 / 2
    grav = G * mass / (r * r) / G0
    syn = 1 / abs(1 / per - 1 / pl[1])
    elong = math.degrees(math.atan(a / ((pl[12] - 1.0) * AU)))
    rows.append([11 + k, name, abs(per), rot, *dms(elong), planet, ratio, alb, dens, d1, d2, d3, grav, syn, a, e])

header = ["index", "name", "sidereal_days", "rotation_days", "tilt_deg", "tilt_min", "tilt_sec", "central",
          "mass_ratio", "albedo", "density", "diameter_km", "f44", "f48", "gravity", "synodic_days",
          "semi_major_axis", "eccentricity"]
with open("pl_info.tsv", "w") as out:
    out.write("# Planet data, one line per body in body order (0 Mercury .. 8 Pluto, 9 Moon, 10 Sun, 11.. moons).\n")
    out.write("# Written by derive_pl_info.py, which names the sources and the derived columns.\n")
    out.write("# tilt: planets, Moon, Sun the equator's inclination to the orbit; moons the greatest elongation\n")
    out.write("#   from the planet at mean opposition. central: body orbited (10 the Sun, -1 none).\n")
    out.write("# mass_ratio: planets and Sun, Sun mass / body mass; Moon and moons, body mass / planet mass.\n")
    out.write("# f44, f48: planets, Moon, Sun 1/flattening (0 none) and escape velocity km/s; moons the second\n")
    out.write("#   and third diameters km (0 none). gravity: Earth = 1. semi_major_axis: AU for planets, km for moons.\n")
    out.write("# 0 marks a value that is not known.\n")
    out.write("\t".join(header) + "\n")
    for r in rows:
        out.write("\t".join(str(v) if isinstance(v, (int, str)) else fmt(v) for v in r) + "\n")
