/*
 * Builds a scene's picture and cuts it with fixed mouse drags through the engine's own handlers.
 */
#include "BleedScenes.h"

#include "PhotoPicture.h"

namespace {

constexpr int kDesktopWidth = 3840;
constexpr int kDesktopHeight = 2160;

void drag(CutEngine &engine, int fromX, int fromY, int toX, int toY)
{
    engine.FormMouseDown(fromX, fromY);
    engine.FormMouseMove(toX, toY);
    engine.FormMouseUp();
}

} // namespace

Picture makePicture(Scene scene)
{
    switch (scene) {
    case Scene::Desktop4K:
        return photoPicture(kDesktopWidth, kDesktopHeight);
    case Scene::Photo:
        return photoPicture(1920, 1080);
    case Scene::BlankStart:
        break;
    }
    Picture picture;
    picture.setHeight(300);
    picture.setWidth(400);
    return picture;
}

void cut(CutEngine &engine, Scene scene)
{
    // Set ahead of the drags, so that it already holds while they are traced.
    engine.store.bleedVolume = kMaxBleedVolume;
    switch (scene) {
    case Scene::Desktop4K:
        drag(engine, 0, kDesktopHeight / 2, kDesktopWidth, kDesktopHeight / 2);
        drag(engine, kDesktopWidth / 2, 0, kDesktopWidth / 2, kDesktopHeight);
        break;
    case Scene::Photo:
        for (int i = 0; i < 4; ++i) {
            // Each cut spans 1000 columns; the last, i = 3, runs from (650, 700) to (1650, 850),
            // still inside the photo.
            drag(engine, 200 + i * 150, 100 + i * 200, 1200 + i * 150, 250 + i * 200);
        }
        break;
    case Scene::BlankStart:
        for (int i = 0; i < 10; ++i) {
            // Ten cuts of 400 columns make about 4000 pixels; the last falls from y = 118 to 138.
            drag(engine, 0, 10 + i * 12, 400, 30 + i * 12);
        }
        break;
    }
}
