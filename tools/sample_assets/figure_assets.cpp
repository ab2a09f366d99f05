/*
 * Turns the drawn figures into pictures and prefabs in an AssetSet, and puts assembled examples on
 * its contact sheet. AddFigures runs the passes in turn: whole figures, the keeper's separate
 * parts, then the option pictures. Every layer is drawn on a blank canvas of the full figure size,
 * so body, coat, hair and face share one coordinate system and can be stacked without offsets.
 * Cutting comes after drawing, and the rectangle used for the cut also goes into the prefab, which
 * is how a small picture finds its place on the figure again.
 */
#include "tools/sample_assets/figure_assets.h"

#include <cairo.h>

#include <functional>

#include "tools/sample_assets/figures.h"

namespace folio::tools::sample {

namespace {

using art::Color;
using art::Surface;

constexpr std::array<int, 2> FIGURE_SIZE = {FIGURE_WIDTH, FIGURE_HEIGHT};
// Head and shoulders, for option pictures and the contact sheet.
constexpr std::array<int, 4> PORTRAIT = {130, 40, 340, 380};

// One figure to produce. The label picks the folder under assets/, and the name is used for the
// image folder, the prefab file, the root node and the caption on the sheet, so a name must be
// unique within its label.
struct Character {
    std::string label;  // the novel key, or "common"
    std::string name;
    Look look;
};

// Fields a look does not set here keep the defaults of Look. The three lantern colours of the
// keeper are repeated in AddOptions, so change both lists together or the lamp pictures stop
// matching the figures.
std::vector<Character> Characters() {
    Look sailor;
    sailor.skin = Color::Hex(0xE2B48C);
    sailor.hairColor = Color::Hex(0xE9E6E0);
    sailor.hair = Hair::Grey;
    sailor.hat = Hat::SailorCap;
    sailor.coat = Coat::Peacoat;
    sailor.coatColor = Color::Hex(0x2C3E63);
    sailor.trousers = Color::Hex(0x3B3B4A);
    sailor.boots = Color::Hex(0x2A1E16);
    sailor.accent = Color::Hex(0xD9B44A);
    sailor.beard = true;
    sailor.build = 1.1;

    Look master;
    master.skin = Color::Hex(0x8D5A3B);
    master.hairColor = Color::Hex(0x2A1C14);
    master.hat = Hat::PeakedCap;
    master.coat = Coat::Uniform;
    master.coatColor = Color::Hex(0x2F5D50);
    master.trousers = Color::Hex(0x23332B);
    master.boots = Color::Hex(0x1A1A1A);
    master.accent = Color::Hex(0xE2B84B);
    master.moustache = true;
    master.build = 1.2;

    Look conductor;
    conductor.skin = Color::Hex(0xD8A07A);
    conductor.hairColor = Color::Hex(0x3A2A20);
    conductor.hat = Hat::ConductorCap;
    conductor.coat = Coat::Conductor;
    conductor.coatColor = Color::Hex(0x6B1F35);
    conductor.trousers = Color::Hex(0x2A1F2E);
    conductor.boots = Color::Hex(0x161016);
    conductor.accent = Color::Hex(0xE8C36A);
    conductor.moustache = true;
    conductor.glasses = true;
    conductor.build = 1.05;

    Look traveller;
    traveller.skin = Color::Hex(0xF5D0B5);
    traveller.hairColor = Color::Hex(0x2B2236);
    traveller.hair = Hair::Loose;
    traveller.hat = Hat::Beret;
    traveller.coat = Coat::Travel;
    traveller.coatColor = Color::Hex(0x4A4670);
    traveller.trousers = Color::Hex(0x2B2B3D);
    traveller.boots = Color::Hex(0x3A2630);
    traveller.accent = Color::Hex(0xD8577E);
    traveller.build = 0.95;

    return {
        {"harbor-light", "old_sailor", sailor},
        {"harbor-light", "harbor_master", master},
        {"harbor-light", "keeper", KeeperLook(Coat::Wool, Hair::Tied)},
        {"harbor-light", "keeper_red", KeeperLook(Coat::Oilskin, Hair::Tied, Color::Hex(0xFF5A4E))},
        {"harbor-light", "keeper_blue", KeeperLook(Coat::Oilskin, Hair::Tied, Color::Hex(0x5AA9FF))},
        {"harbor-light", "keeper_gold", KeeperLook(Coat::Oilskin, Hair::Tied, Color::Hex(0xFFC94A))},
        {"night-train", "conductor", conductor},
        {"night-train", "traveller", traveller},
    };
}

// Runs the callback on a fresh canvas and returns the result. The callback is finished before this
// returns, so the lambdas below may capture locals by reference.
Surface Layer(const std::function<void(Surface&)>& draw) {
    Surface surface(FIGURE_WIDTH, FIGURE_HEIGHT);
    draw(surface);
    return surface;
}

// Paints from back to front: a later call covers an earlier one, so the coat hides most of the
// torso and hair falls over the coat. The lantern comes last and is drawn just for looks that
// carry a light. No face is included, because faces are separate pictures.
Surface FullBody(const Look& look) {
    return Layer([&](Surface& s) {
        DrawGroundShadow(s);
        DrawBody(s.cr(), look);
        DrawCoat(s.cr(), look);
        DrawHairAndHat(s.cr(), look);
        if (look.lanternLight) DrawLantern(s.cr(), *look.lanternLight);
    });
}

Surface FaceLayer(const Look& look, const std::string& emotion) {
    return Layer([&](Surface& s) { DrawFace(s.cr(), look, emotion); });
}

// The rectangle is left, top, width, height, the same form that OpaqueBounds and FaceRect return.
Surface Crop(const Surface& surface, std::array<int, 4> rect) {
    return surface.Crop(rect[0], rect[1], rect[2], rect[3]);
}

// The body with one face on it, as the reader shows the figure.
Surface Composite(const Surface& body, const Surface& face) {
    Surface out(FIGURE_WIDTH, FIGURE_HEIGHT);
    cairo_set_source_surface(out.cr(), body.surface(), 0, 0);
    cairo_paint(out.cr());
    cairo_set_source_surface(out.cr(), face.surface(), 0, 0);
    cairo_paint(out.cr());
    return out;
}

// The EmotionPart switching between children named face_<emotion>; the first is the default.
Json EmotionPartOf(const std::vector<std::string>& emotions) {
    // The list must not be empty, since its first entry is taken as the default. "smile" becomes
    // the pair "smile", "face_smile", and that second name has to match the child nodes made by
    // AddFigure and AddKeeperParts.
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const std::string& emotion : emotions) pairs.emplace_back(emotion, "face_" + emotion);
    return EmotionPartComponent(emotions.front(), pairs);
}

// Writes body.png at full size, then one face picture per emotion cut to FaceRect, and a prefab
// that holds them all. Files are stored under assets/<label>/, while the image components get the
// path without that prefix.
void AddFigure(AssetSet& assets, const Character& c) {
    const std::string images = "images/figures/" + c.name + "/";
    const Surface body = FullBody(c.look);
    assets.AddPng("assets/" + c.label + "/" + images + "body.png", body);
    Json root = BottomNode(c.name, {FIGURE_WIDTH, FIGURE_HEIGHT});
    root["components"].push_back(EmotionPartOf(Emotions()));
    Json bodyNode = FillNode("body");
    bodyNode["components"].push_back(ImageComponent(images + "body.png"));
    root["children"].push_back(bodyNode);
    for (const std::string& emotion : Emotions()) {
        const Surface face = FaceLayer(c.look, emotion);
        const std::string file = images + "face_" + emotion + ".png";
        assets.AddPng("assets/" + c.label + "/" + file, Crop(face, FaceRect()));
        Json faceNode = NodeAt("face_" + emotion, FIGURE_SIZE, FaceRect());
        // Exactly one face starts active, the first emotion, which is also the default given to
        // the EmotionPart. With several active the faces would be drawn over each other.
        faceNode["active"] = emotion == Emotions().front();
        faceNode["components"].push_back(ImageComponent(file));
        root["children"].push_back(faceNode);
        const Surface shown = Composite(body, face);
        // The whole figure goes on the sheet once, with the first emotion; the portrait is added
        // for every emotion.
        if (emotion == Emotions().front()) assets.AddToSheet("Figures", c.name, Crop(shown, {0, 0, 600, 1200}));
        assets.AddToSheet("Figures", emotion, Crop(shown, PORTRAIT));
    }
    assets.AddJson("assets/" + c.label + "/figures/" + c.name + ".prefab.json", root);
}

// A cut part: its picture and where it was in the full figure.
struct CutPart {
    // Already cropped, so its top left pixel belongs at rect[0], rect[1] of the full figure.
    Surface picture;
    std::array<int, 4> rect;
};

// Puts parts back together where their rectangles say, in the order given (as the reader
// stacks them by offset).
Surface Assemble(const std::vector<const CutPart*>& parts) {
    Surface out(FIGURE_WIDTH, FIGURE_HEIGHT);
    for (const CutPart* part : parts) {
        cairo_set_source_surface(out.cr(), part->picture.surface(), part->rect[0], part->rect[1]);
        cairo_paint(out.cr());
    }
    return out;
}

// One `keeper_<part>_part` resource: the part's picture cut from the full figure.
CutPart AddPart(AssetSet& assets, const std::string& part, int offset, const Surface& layer) {
    // The bounds are measured once and serve for the crop, the node size and the part info. If
    // these differed, the part would be shifted or stretched when put back.
    const std::array<int, 4> rect = OpaqueBounds(layer);
    const std::string file = "images/parts/keeper_" + part + ".png";
    assets.AddPng("assets/harbor-light/" + file, Crop(layer, rect));
    const std::string name = "keeper_" + part + "_part";
    Json root = BottomNode(name, {static_cast<double>(rect[2]), static_cast<double>(rect[3])});
    root["components"].push_back(ImageComponent(file));
    root["components"].push_back(PartInfoComponent(offset, FIGURE_SIZE, rect));
    assets.AddJson("assets/harbor-light/parts/" + name + ".prefab.json", root);
    return {Crop(layer, rect), rect};
}

// Builds the stack body 0, coat 1, hair 2, face 3, where a higher offset lies in front. Bodies,
// coats and hair go through AddPart; the face is assembled by hand because it has several pictures
// in one prefab.
void AddKeeperParts(AssetSet& assets) {
    const Look base = KeeperLook(Coat::Oilskin, Hair::Tied);
    const CutPart body = AddPart(assets, "body", 0, Layer([&](Surface& s) {
        DrawGroundShadow(s);
        DrawBody(s.cr(), base);
    }));
    std::vector<std::pair<std::string, CutPart>> coats, hairs;
    for (Coat coat : {Coat::Oilskin, Coat::Wool}) {
        const std::string name = coat == Coat::Oilskin ? "coat_oilskin" : "coat_wool";
        coats.emplace_back(name, AddPart(assets, name, 1, Layer([&](Surface& s) {
            // The hair style passed here has no influence, as DrawCoat reads just the coat, its
            // colour, the accent and the build.
            DrawCoat(s.cr(), KeeperLook(coat, Hair::Tied));
        })));
    }
    for (Hair hair : {Hair::Tied, Hair::Loose}) {
        const std::string name = hair == Hair::Tied ? "hair_tied" : "hair_loose";
        hairs.emplace_back(name, AddPart(assets, name, 2, Layer([&](Surface& s) {
            DrawHairAndHat(s.cr(), KeeperLook(Coat::Wool, hair));
        })));
    }
    // The face part: no picture of its own, one child per emotion filling it.
    const std::array<int, 4> rect = FaceRect();
    Json root = BottomNode("keeper_face_part", {static_cast<double>(rect[2]), static_cast<double>(rect[3])});
    root["components"].push_back(PartInfoComponent(3, FIGURE_SIZE, rect));
    root["components"].push_back(EmotionPartOf(Emotions()));
    std::vector<CutPart> faces;
    for (const std::string& emotion : Emotions()) {
        const std::string file = "images/parts/keeper_face_" + emotion + ".png";
        // All faces are cut with the same fixed rectangle and not by their own opaque bounds, so
        // switching the emotion never moves or resizes the node.
        faces.push_back({Crop(FaceLayer(base, emotion), rect), rect});
        assets.AddPng("assets/harbor-light/" + file, faces.back().picture);
        Json face = FillNode("face_" + emotion);
        face["active"] = emotion == Emotions().front();
        face["components"].push_back(ImageComponent(file));
        root["children"].push_back(face);
    }
    assets.AddJson("assets/harbor-light/parts/keeper_face_part.prefab.json", root);

    // The parts put back together from their cut pictures, every coat with every hair style.
    size_t face = 0;
    // The vectors are complete by now, so the pointers handed to Assemble stay valid.
    for (const auto& [coatName, coat] : coats) {
        for (const auto& [hairName, hair] : hairs) {
            // The index is raised before use, so the combinations start at the second face: with
            // five emotions the four pairs show smile, worried, determined and afraid.
            const CutPart& shown = faces[++face % faces.size()];
            // Both prefixes, "coat_" and "hair_", have five characters, so "coat_wool" and
            // "hair_tied" give the caption "wool, tied".
            assets.AddToSheet("Keeper parts", coatName.substr(5) + ", " + hairName.substr(5),
                              Assemble({&body, &coat, &hair, &shown}));
        }
    }
}

void AddOption(AssetSet& assets, const std::string& name, const Surface& picture) {
    const std::string file = "images/options/" + name + ".png";
    assets.AddPng("assets/harbor-light/" + file, picture);
    Json root = CentreNode(name, {static_cast<double>(picture.width()),
                                  static_cast<double>(picture.height())});
    root["components"].push_back(ImageComponent(file, true));
    assets.AddJson("assets/harbor-light/options/" + name + ".prefab.json", root);
    // The sheet is handed a surface to keep, while the picture is a const reference, so a crop of
    // the full area serves as the copy.
    Surface copy = picture.Crop(0, 0, picture.width(), picture.height());
    assets.AddToSheet("Options", name, std::move(copy), true);
}

void AddOptions(AssetSet& assets) {
    const std::pair<const char*, Color> lamps[] = {{"lamp_red", Color::Hex(0xFF5A4E)},
                                                   {"lamp_blue", Color::Hex(0x5AA9FF)},
                                                   {"lamp_gold", Color::Hex(0xFFC94A)}};
    for (const auto& [name, light] : lamps) {
        Surface s(360, 400);
        // Puts the lantern's anchor at 180, 230 of the picture: a point p lands at 2.6 * p plus
        // the translation, and the LANTERN terms cancel out. The translation must come before the
        // scale, or it would be enlarged too.
        cairo_translate(s.cr(), 180 - LANTERN_X * 2.6, 230 - LANTERN_Y * 2.6);
        cairo_scale(s.cr(), 2.6, 2.6);
        // A glow of 68 becomes 176.8 pixels after scaling, so it fades out just inside the half
        // width of 180 and leaves no hard edge at the sides.
        DrawLantern(s.cr(), light, 68);
        AddOption(assets, name, s);
    }
    // Hair: head and shoulders of the keeper with each style.
    for (Hair hair : {Hair::Tied, Hair::Loose}) {
        const Look look = KeeperLook(Coat::Wool, hair);
        AddOption(assets, hair == Hair::Tied ? "hair_tied" : "hair_loose",
                  Crop(Composite(FullBody(look), FaceLayer(look, "smile")), PORTRAIT));
    }
    // Coats on their own.
    for (Coat coat : {Coat::Oilskin, Coat::Wool}) {
        // Drawn on the full canvas first and then trimmed to the painted pixels, so the option
        // shows the coat without the empty space around it.
        const Surface layer = Layer([&](Surface& s) { DrawCoat(s.cr(), KeeperLook(coat, Hair::Tied)); });
        AddOption(assets, coat == Coat::Oilskin ? "coat_oilskin" : "coat_wool",
                  Crop(layer, OpaqueBounds(layer)));
    }
}

}  // namespace

void AddFigures(AssetSet& assets) {
    for (const Character& c : Characters()) AddFigure(assets, c);
    AddKeeperParts(assets);
    AddOptions(assets);
}

}  // namespace folio::tools::sample
