// The trail history: earlier positions of selected bodies, one list per time step.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// One earlier position of a body.
struct TrailPoint {
    int16_t type;
    int32_t index;
    float lon, lat;      // radians, the frame of the items
    float distance;      // AU
};

// Trail lists, newest at index 0, at most 49 kept between operations.
class FrameListStack {
public:
    static constexpr size_t kMaxLists = 49;
    FrameListStack() = default;
    ~FrameListStack() { FreeAll(); }
    FrameListStack(const FrameListStack&) = delete;
    FrameListStack& operator=(const FrameListStack&) = delete;

    // A new empty list at index 0, made current; the 50th list is freed at once.
    void PushNew();
    // Appends to the current list (nothing without one).
    void AddToCurrent(const TrailPoint& point);
    // Makes list i current; 0 when i is out of range.
    int Select(size_t i);
    // Item i of the current list, null outside it.
    TrailPoint* GetItem(size_t i);
    void FreeAll();
    size_t Count() const { return m_lists.size(); }
    std::vector<TrailPoint>& List(size_t i) { return m_lists[i]; }

private:
    std::vector<std::vector<TrailPoint>> m_lists;
    size_t m_current = SIZE_MAX;
};

