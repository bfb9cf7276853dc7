#pragma once
// The file and folder names a project stores are kept as the user gave them; a name without a folder,
// or with a relative one, lies beside the project file, so that a project copied with its files reads
// and writes its own files and never those of the folder it was copied from, whatever the working
// folder of whoever opened it. The project holds its resolver (TProject::PathResolver); the objects turn
// their stored names into paths on disc with it.
#include <string>

class TProject;

class TPathResolver
{
public:
    // Without a project file relative names stay relative: they mean the working folder.
    TPathResolver() = default;
    // The project file's name as given (absolute, or relative to the working folder of this moment:
    // a later change of the working folder moves nothing).
    explicit TPathResolver(const std::string& projectFile);

    // The path on disc of a stored name: an absolute one as it is, a relative one from the project
    // file's folder. A folder keeps its closing separator, as callers append file names to it.
    std::string PathOnDisc(const std::string& stored) const;
    // The project file as an absolute path; empty without one.
    const std::string& ProjectFile() const { return File; }

private:
    std::string File;
    std::string Folder; // of the project file, absolute, without a closing separator
};

// The path on disc of a name stored by an object of the project; as it is without a project.
std::string PathFromProjectFolder(const TProject* project, const std::string& stored);
// The same for a file or folder the project writes. An untitled project has no folder of its own: its
// relative names go to the program's Output folder, where the settings put results, never to the
// folder the program happened to be started in.
std::string OutputPathFromProjectFolder(const TProject* project, const std::string& stored);
