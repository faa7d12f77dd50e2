#pragma once
// Deduplicated state objects for a device: Create returns the one object made for an equal description
// (compared byte-wise), so setting a state is a pointer comparison. AppliedState remembers the object
// last sent to the driver and says whether a new request must be applied. Both belong to one device and
// live as long as it; not thread-safe.

#include <map>
#include <memory>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

template<class Description, class DeviceState>
class GfxStateCache
{
public:
    // DeviceState must start with `Description sourceState`; derived device types are allowed.
    template<class Concrete = DeviceState>
    const DeviceState* Create(const Description& description)
    {
        typename Map::iterator it = m_States.find(description);
        if (it != m_States.end())
            return it->second.get();
        std::unique_ptr<Concrete> state(new Concrete());
        state->sourceState = description;
        const DeviceState* result = state.get();
        m_States.emplace(description, std::move(state));
        return result;
    }

    size_t GetCount() const { return m_States.size(); }
    void Clear() { m_States.clear(); }

private:
    typedef std::map<Description, std::unique_ptr<DeviceState>, GfxStateLess<Description>> Map;
    Map m_States;
};

// The state object last applied; null after Invalidate, so the next request always reaches the driver.
template<class DeviceState>
class GfxAppliedState
{
public:
    // True when state must be applied (and records it); false for null or the state already applied.
    bool Change(const DeviceState* state)
    {
        if (state == nullptr || state == m_Current)
            return false;
        m_Current = state;
        return true;
    }
    void Invalidate() { m_Current = nullptr; }
    const DeviceState* Get() const { return m_Current; }

private:
    const DeviceState* m_Current = nullptr;
};
