// The application's sky scene as the document and the windows reach it.
#pragma once
#include "platform/doc_document.h"

class T_Sky;

// The application object as the document sees it: it holds the scene start-up builds. The
// program's application (app/) derives from it.
class CSkyApp : public CDocWinApp {
public:
    using CDocWinApp::CDocWinApp;
    T_Sky* m_pSky = nullptr;
};

// The scene object of the application (null until start-up builds it).
T_Sky* GetSky();

// The scene the sky is drawn with: the application's, or one made on first use when
// start-up made none (a view or a preview without the application).
T_Sky* GetSkyScene();

// Connects the document's recomputation, the globe renderer and the frame's services to
// the application's scene (GetSky()).
void InstallSceneHooks();
