#pragma once
// Installs the script runtime's side of script-generated clips (IAudioScripting); the cleanup frees its
// pooled array and uninstalls it. Main thread.

void InstallAudioScripting();
void CleanupAudioScripting();
