/* A native plug-in for the tests, built three times: "NerinTestPluginA" and "NerinTestPluginB" with
   the rendering entry points, "NerinTestPluginPlain" without them. Every call of an entry point is
   reported to the recorder the test hands in. Plug-in A sets the depth test to never pass on every
   render event, as a plug-in that leaves its own state behind does. */
#include <dlfcn.h>
#include <stddef.h>

#define TEST_GL_NEVER 0x0200

typedef void (*TestPluginRecorder)(int plugin, int entry, int value, int deviceType, void* device);
static TestPluginRecorder s_Recorder = NULL;

__attribute__((visibility("default"))) void TestPluginSetRecorder(TestPluginRecorder recorder)
{
    s_Recorder = recorder;
}

/* Served to the script's native call. */
__attribute__((visibility("default"))) int TestPluginAnswer(void)
{
    return 40 + TEST_PLUGIN_ID;
}

#ifndef TEST_PLUGIN_PLAIN
__attribute__((visibility("default"))) void NerinSetGraphicsDevice(void* device, int deviceType, int eventType)
{
    if (s_Recorder != NULL)
        s_Recorder(TEST_PLUGIN_ID, 0, eventType, deviceType, device);
}

__attribute__((visibility("default"))) void NerinRenderEvent(int eventID)
{
    if (s_Recorder != NULL)
        s_Recorder(TEST_PLUGIN_ID, 1, eventID, 0, NULL);
#if TEST_PLUGIN_ID == 1
    void (*depthFunc)(unsigned) = (void (*)(unsigned))dlsym(RTLD_DEFAULT, "glDepthFunc");
    if (depthFunc != NULL)
        depthFunc(TEST_GL_NEVER);
#endif
}
#endif
