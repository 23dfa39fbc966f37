// SharedOpts: an option set that several threads read while others reload it. A reload
// loads a whole new set and swaps it in; readers hold an immutable snapshot.
//
// Use: every reader calls Get() once per decision and keeps the returned pointer for as
// long as it needs consistent values (a snapshot never changes; it stays alive while held).
// Reload() may run on any thread; reloads are serialised, and readers never wait for the
// registry once a set is current. Never keep a raw MyOpts* or reference beyond the
// snapshot that yields it.
#pragma once
#include "engine/settings/MyOpts.h"
#include "foundation/CritSec.h"
#include <memory>

// Told, once per reload, of the settings that the reload moved into their ranges.
typedef void (*ClampReport)(const ClampedSetting* pClamped, int nClamped);

class SharedOpts {
public:
    // bReducedLoad is given to every set this holder loads. Construction touches neither
    // the registry nor the account database (safe for a static instance); until the first
    // Reload or Set, Get returns a set at its defaults (Reset on first use). Every set that
    // Reload makes current has its numbers inside their ranges; pfnReport, when given,
    // hears of each reload's clamps.
    explicit SharedOpts(int bReducedLoad = 0, ClampReport pfnReport = nullptr);
    SharedOpts(const SharedOpts&) = delete;
    SharedOpts& operator=(const SharedOpts&) = delete;

    // The current set; null only when no memory was available. Thread-safe.
    std::shared_ptr<const MyOpts> Get();

    // Loads a new set (MyOpts::Load) and makes it current, even when the load fails (the
    // new set then holds the defaults, as a failed load of a single set would). Returns the
    // load's result; with pbChanged, stores whether the new set IsDifferent from the old.
    // Thread-safe.
    int Reload(int* pbChanged = nullptr);

    // Makes a copy of opts current (its settings and flag word; working state as in opts)
    // exactly as given: the caller has chosen every value.
    // Returns 0 when no memory was available (the current set then stays). Thread-safe.
    int Set(const MyOpts& opts);

private:
    std::shared_ptr<MyOpts> MakeNew() const;
    std::shared_ptr<const MyOpts> Current() const;
    void Swap(std::shared_ptr<const MyOpts> pNew);

    int bReduced;
    ClampReport pfnClampReport;
    mutable CritSec lockCurrent;  // guards pCurrent only; held for a pointer copy
    CritSec lockReload;           // one reload at a time
    std::shared_ptr<const MyOpts> pCurrent;
};
