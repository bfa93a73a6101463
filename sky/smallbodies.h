// The small-body layers: asteroids, comets and spacecraft. They share the scene's orbit
// map, its label grid and an orbit-integration context each. The asteroid and comet
// layers have headers of their own (sky/asteroids.h, sky/comets.h), and so has the
// spacecraft layer (sky/spacecraft.h).
#pragma once
#include "framework/objectnames.h"
#include "sky/skylayer.h"
#include "sky/smallbody_user.h"
#include <string>

class T_SmallBodyLayer : public T_SkyLayer {
public:
    void Init(OrbitMap* orbits, SearchSpace* space, void* integration)
    {
        m_orbits = orbits;
        m_space = space;
        m_integration = integration;
        m_initialised = 1;
    }
    // The object loaded into the integration context is reloaded on the next request.
    void ForgetSelection() { m_loadedId = -1; m_loadedCompanion = -1; }
    OrbitMap* m_orbits = nullptr;
    SearchSpace* m_space = nullptr;
    void* m_integration = nullptr;
    int32_t m_loadedId = -1;
    int32_t m_loadedCompanion = -1;
    int m_initialised = 0;
};

struct IntegrationRecord;

// An asteroid or comet layer whose selected body can be followed by integration: the
// record it was handed and which body is held (its description read) and which is
// integrated.
class T_IntegratedSmallBodyLayer : public T_SmallBodyLayer {
public:
    // objectType: 3 comets, 4 asteroids.
    explicit T_IntegratedSmallBodyLayer(int32_t objectType) : m_objectType(objectType) { m_names.layer = this; }
    ~T_IntegratedSmallBodyLayer() override;
    int32_t ObjectType() const { return m_objectType; }
    // Keeps the links, marks the integration record for a restart and forgets the
    // held and integrated bodies; the layer becomes the source of its bodies' names.
    void Init(OrbitMap* orbits, SearchSpace* space, void* integration);
    // The next request reads the description again and restarts the integration.
    void ForgetSelection();

    // Called when the selected user body (type 3 comet, 4 asteroid) is not in the user
    // catalogue, with the settings block the layer holds (null when none): the program
    // tells the user and switches "show selected" off through the document. Nothing is
    // done while none is set.
    static void (*s_userBodyMissing)(int32_t objectType, const void* settingsBlock);
    // The user catalogue file read instead of the one the settings name (tests).
    std::string m_userFile;

protected:
    IntegrationRecord* Record() const { return static_cast<IntegrationRecord*>(m_integration); }
    // Reads this layer's user body id (the user flag set) from its user catalogue file
    // into u and its orbit into o, and keeps the orbit's frame; 0 when the file cannot be
    // read or does not hold the body (then s_userBodyMissing is told).
    int16_t ReadUserBody(int32_t id, UserSmallBody& u, UserOrbit& o);

    // The rotation from the frame of a body's description to the J2000 equator: the
    // frame of the last user body read for a user id, the J2000 ecliptic otherwise.
    const Matrix3& FrameOf(int32_t id) const { return id < 0 ? m_userToEquator : m_eclToEqu; }

    // A description just read for id with its elements turned from the body's frame
    // (FrameOf) into the J2000 ecliptic, the frame in which the ephemeris library takes a
    // description's elements: a user body's ephemerides then lie where the sky draws it.
    // A catalogue body's elements are in that frame already and are left as they are.
    template <class Description>
    void ToEclipticJ2000(int32_t id, Description& d) const
    {
        if (id >= 0)
            return;
        double i = d.i, node = d.node, peri = d.peri;
        RotateOrbitAngles(Matrix3Mul(Matrix3Transpose(m_eclToEqu), FrameOf(id)), i, node, peri);
        d.i = float(i);
        d.node = float(node);
        d.peri = float(peri);
    }

    Matrix3 m_userToEquator = Matrix3Identity();

    int32_t m_heldId = -1;
    int32_t m_integratedId = -1;

    // A catalogue body's name and second name from its description, read afresh (the
    // layer's state is left as it is); false when there is no such body.
    virtual bool CatalogueNames(int32_t id, std::string& name, std::string& second) = 0;

private:
    // The names the program asks for by id (object names): a catalogue body's from its
    // description, a user body's from the user catalogue.
    struct Names : ObjectNameSource {
        T_IntegratedSmallBodyLayer* layer = nullptr;
        int GetName(int32_t id, char* buffer, size_t size) override;
        int GetSecondName(int32_t id, char* buffer, size_t size) override;
    };
    // Both names of a body; false when it is not known.
    bool BodyNames(int32_t id, std::string& name, std::string& second);

    int32_t m_objectType;
    Names m_names;
};

class T_Asteroids;
class T_Comets;
