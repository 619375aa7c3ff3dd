#pragma once
// How the browser's questions and messages name an operation and its project
// in words that tell them from the others (several projects may be called
// " Project Setup "): the project's place among the listed projects and their
// number, its name, and for a project itself its extent and resolution as
// Project Setup shows them.

#include <string>
#include <vector>

class CROpman;
struct Ring;
struct Rop;

struct ProjectPlace {
    std::wstring operation; // the operation's name, as its item shows it
    std::wstring place;     // its project's place among the listed projects, counted from 1
    std::wstring projects;  // how many projects are listed
    std::wstring project;   // its project's name; empty when it belongs to none
    std::wstring workspace; // for a project: "200 x 200 mm, 10 dots/mm"; empty for another operation
    bool isProject = false; // the operation is a project (a workspace)
};

// Of `op` and its project (`op` itself for a workspace) among the projects of `list`.
ProjectPlace ProjectPlaceOf(const Rop& op, Ring* list, CROpman& manager);
// The project in a message's words: "project 2 of 3, " Project Setup "".
std::wstring ProjectInWords(const ProjectPlace& place);
// An operation in its project as the messages of a document's opening name it, the project in place of the
// document: ""PA" in project 2 of 3, " Project Setup "" (only its name, quoted, when it belongs to no project).
std::wstring OperationInWords(const ProjectPlace& place);
// The operations of `ops`, each so named, in the order given, joined by "; ".
std::wstring OperationsInWords(const std::vector<const Rop*>& ops, Ring* list, CROpman& manager);
// For a project, string `projectText` with %1 its place, %2 how many projects are listed, %3 its name and %4 its
// workspace; for another operation, string `operationText` with %1 its name, %2 its project's place, %3 how many
// projects are listed and %4 its project's name.
std::wstring PlaceText(const ProjectPlace& place, unsigned operationText, unsigned projectText);
