#pragma once
// The program's start and its closing routine, without any window: the entry builds the real
// dialogs and the wizard and hands them in, tests hand in scripted ones.
#include <functional>
#include <string_view>

namespace velmora {

struct RunContext;

// Opens the installation wizard modally and returns when it has closed, whatever the way.
using AbrirAsistente = std::function<void(RunContext&)>;

// The start: kind of run, machine role, globals, folders, settings object, progress-bar
// control, then the wizard, then FIN. Returns the process's exit status.
int main1(RunContext& run, const AbrirAsistente& abrir_asistente);

// Self-registers a control file (its DllRegisterServer); true when it registered.
bool registrar_ocx(RunContext& run, std::string_view tcnombreocx);

// The closing routine: releases the globals. The caller ends the process.
void fin(RunContext& run);

}  // namespace velmora
