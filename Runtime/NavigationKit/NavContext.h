#pragma once
// dtContext: the logging and timing hooks handed to the crowd. Every hook does nothing here; a derived
// context overrides the ones it needs. The switches decide whether the hooks are called at all.

enum dtLogCategory
{
    DT_LOG_PROGRESS = 1,
    DT_LOG_WARNING,
    DT_LOG_ERROR
};

// The phases of a crowd update that are timed.
enum dtTimerLabel
{
    DT_TIMER_CROWD_VELOCITY_PLANNING = 1,
    DT_TIMER_CROWD_VELOCITY_SAMPLING = 2,
    DT_TIMER_CROWD_NEIGHBOURS = 3,
    DT_TIMER_CROWD_GRID = 4,
    DT_TIMER_CROWD_NEIGHBOURS_AND_BOUNDARIES = 5,
    DT_TIMER_CROWD_REQUESTS = 6,
    DT_TIMER_CROWD_STEERING = 7,
    DT_TIMER_CROWD_INTEGRATION = 8
};

class dtContext
{
public:
    explicit dtContext(bool state = true) : m_logEnabled(state), m_timerEnabled(state) {}
    virtual ~dtContext() = default;

    void enableLog(bool state) { m_logEnabled = state; }
    void enableTimer(bool state) { m_timerEnabled = state; }
    void resetLog()
    {
        if (m_logEnabled)
            doResetLog();
    }
    void log(dtLogCategory category, const char* msg, int len)
    {
        if (m_logEnabled)
            doLog(category, msg, len);
    }
    void resetTimers()
    {
        if (m_timerEnabled)
            doResetTimers();
    }
    void startTimer(dtTimerLabel label)
    {
        if (m_timerEnabled)
            doStartTimer(label);
    }
    void stopTimer(dtTimerLabel label)
    {
        if (m_timerEnabled)
            doStopTimer(label);
    }
    int getAccumulatedTime(dtTimerLabel label) const { return m_timerEnabled ? doGetAccumulatedTime(label) : -1; }

protected:
    virtual void doResetLog() {}
    virtual void doLog(dtLogCategory, const char*, int) {}
    virtual void doResetTimers() {}
    virtual void doStartTimer(dtTimerLabel) {}
    virtual void doStopTimer(dtTimerLabel) {}
    virtual int doGetAccumulatedTime(dtTimerLabel) const { return -1; }

    bool m_logEnabled;
    bool m_timerEnabled;
};
