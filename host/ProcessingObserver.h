// Told, on the calling thread, just before and just after each call into a
// plug-in's audio processing that HostedPlugin::process makes (not the
// host's own work around it): what a tool needs to count the plug-in's own
// heap and lock calls there.
#pragma once

namespace ostrel::host {

class ProcessingObserver {
public:
    virtual void enteringProcessing() = 0;
    virtual void leftProcessing() = 0;

protected:
    ~ProcessingObserver() = default;
};

}  // namespace ostrel::host
