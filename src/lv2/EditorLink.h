#pragma once

// What the instance tells its open editor's UI of the synth's requests to
// its host: an edited value, a gesture. The instance
// knows its UI only through this, so the two do not lean on each other.
class EditorLink {
public:
    virtual ~EditorLink() = default;
    virtual void parameterEdited(int parameter) = 0;
    virtual void gesture(int parameter, bool begin) = 0;
};
