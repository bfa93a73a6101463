// Numbers the whole program shares, defined once.
#pragma once

// Angles, to double precision.
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kHalfPi = kPi / 2.0;
constexpr double kDegToRad = kPi / 180.0;
constexpr double kRadToDeg = 180.0 / kPi;

// The rounded forms that the observer's and the view's angle arithmetic, the body
// frames and the fixed projection have always used. Steps recorded into command files
// and angles wrapped by these come out to the last bit as they always have, so these
// places keep them.
constexpr double kPiRounded = 3.14159265358979;
constexpr double kTwoPiRounded = 6.28318530717958;
constexpr double kHalfPiRounded = 1.570796326794895;
constexpr double kDegToRadRounded = 0.017453292519943278;
constexpr double kRadToDegRounded = 57.29577951308238;  // 1 / kDegToRadRounded

// Shorter forms still, each where the program has always used it: eleven digits for
// the 3-D windows' drag turn, the deep-sky landmarks and the report longitudes; ten
// for the printed chart's border labels; five for the ring ripple shading and the
// built deep-sky pictures.
constexpr double kPiElevenDigits = 3.14159265359;
constexpr double kPiTenDigits = 3.1415926535;
constexpr double kPiFiveDigits = 3.14159;

// Lengths and times.
constexpr double kAuKm = 149597870.66;       // kilometres in one astronomical unit
constexpr double kKmToAu = 1.0 / kAuKm;      // astronomical units in one kilometre
constexpr double kSecondsPerDay = 86400.0;
