// The projection the location pickers use: longitude and co-latitude on a body, seen as a
// unit sphere from an eye on the axis through the view centre, to a pixel offset from the
// view centre (x to the right, y upward) and back. It agrees with how the globe renderer
// draws the body (its outline is the drawn disc), so a click on the drawn globe finds the
// place under it.
#pragma once
#include <cstdint>

class PickerProjection {
public:
    // Sets the projection for a body of the ephemeris library (its radius in km) seen from
    // `distance` km from its centre. `frame` is the 3x3 frame matrix row by row, `angle` the
    // field of view the globe is drawn with (the scale comes from the view state
    // g_pSkyViewState designates now). 1 and the screen radius within which every pixel
    // lies on the globe; 0 and nothing changed when the eye is inside the body, the angle is
    // unusable or the globe would be too large to measure in 16-bit pixels.
    int SetGlobeProjectionForRadius(double radius, double distance, const double frame[9], double angle,
                                    int16_t* screenRadius);
    // Same, with the projection scale given instead of read from the view state.
    int SetWithScale(double radius, double distance, const double frame[9], double projectionScale,
                     int16_t* screenRadius);

    // Pixel offset of a point; 1 when it faces the eye (the offsets are written either way).
    int ProjectLonLat(double longitude, double coLatitude, int16_t* x, int16_t* y) const;
    // The visible point under a pixel offset: longitude in (0, 2pi] (0 at a pole) and
    // co-latitude in [0, pi]; 0 when the pixel is off the globe (outputs then unusable).
    int ScreenToLonLat(int16_t x, int16_t y, double* longitude, double* coLatitude) const;

    bool IsValid() const { return m_valid; }
    double Scale() const { return m_s; }
    double EyeDistance() const { return m_k; }

    // Solves A x = b (n x n, row-major) by elimination with partial pivoting; A and b are
    // overwritten. 0 when A is singular.
    static int SolveLinearSystem(int n, double* a, double* b, double* x);

private:
    int Candidate(double xi, double eta, double zeta, double* longitude, double* coLatitude, int* faces) const;

    double m_p[3][4] = {};
    double m_s = 0;
    double m_threshold = 1;
    double m_k = 1;
    bool m_valid = false;
};

// The one projection all pickers share; each sets it up right before it projects.
PickerProjection& GetPickerProjection();
