// Writes a data folder of serialized files holding freshly made objects of registered classes:
//   SerializedFileWriter --help-scene [<class>]   prints the keywords of scene descriptions (or the fields
//                                                 of a class that "set" lines may name)
//   SerializedFileWriter <folder> [--version N] [--big-endian] [--no-type-trees] [--long-ids]
//                        [--player-names <company> <product>] [--levels <scene path>[,...]]
//                        [--scene <file>=<scene description>] [--meshes <file>=<mesh description>]
//                        [--builtin-resources <file>] [--resolution-dialog <0|1|2>] [--physics-gravity <x,y,z>]
//                        [--bundle <file>=<scene description>] [--level-bundle <file>=<scene description>] [--compress-bundles]
//                        [--managed <folder>] <file>=[<classID>[@<localID>]|standard][,...] ...
// for example: SerializedFileWriter Data mainData=standard --scene mainData=Game.scene sharedassets0.assets=
// Each object is produced by class ID and reset, so it holds the class's default state; "standard" in a
// list stands for the standard managers. The arguments are described in docs/data-folder-writer.md;
// each room of this folder does one part of the work:
//   FileFormat        serialized files, data folders and bundle containers laid out in bytes
//   Scene             scene descriptions read and written, the keyword tables the areas register in
//   Objects, Assets, Rendering, GUI, Animation, Physics, Audio, Terrain, Particles, Navigation, Network,
//   Scripts           the areas of scene descriptions, each with its keywords and write steps
//   Procedural, Meshes, Shaders, BuiltinResources, Bundles
//                     procedural packages, meshes, shader texts, the default resources file, asset bundles
//   DataFolder        the command line's run over them: the files, the managers and their settings, the
//                     shader registry

#include <cstdio>
#include <string>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Serialize/StdConverters.h"
#include "Tools/SerializedFileWriter/DataFolder/DataFolderRun.h"
#include "Tools/SerializedFileWriter/DataFolder/WriterHelp.h"
#include "Tools/SerializedFileWriter/Scene/SceneDescription.h"

int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) == "--help-scene")
    {
        std::fputs(SceneKeywordReference().c_str(), stdout);
        return 0;
    }
    if (argc < 3)
        return PrintWriterUsage();
    // The classes the writer can make come from the modules of the libraries it links.
    SetEngineModules(GetProgramEngineModules());
    StartObjectModel(kObjectModelWithMessageHandlers);
    InitializeStdConverters();
    if (argc == 3 && std::string(argv[1]) == "--help-scene")
        return PrintStoredFields(argv[2]);
    if (!DataFolderRun::StartScriptRuntimeIfNamed(argc, argv))
        return 1;

    DataFolderRun run;
    run.SetDataFolder(argv[1]);
    int status = 0;
    for (int i = 2; i < argc && status == 0; ++i)
        status = run.TakeArgument(argc, argv, i);
    if (status == 0)
        status = run.CompleteManagers();
    if (status == 0)
        status = run.FillShaderRegistries();
    if (status == 0)
        status = run.Write(argv[1]);
    return status;
}
