// SPDX-License-Identifier: GPL-3.0-or-later
// Runs inside the module's factory, after the engine's class is registered:
// gives frame() and loadDps() their optional arguments, which embind's fixed
// arity cannot.
addOnPostRun(function () {
    Module['Engine'].prototype['frame'] = function (force) {
        return this['frameOf'](!!force);
    };
    Module['Engine'].prototype['loadDps'] = function (bytes, fileName) {
        return this['loadDpsOf'](bytes, fileName === undefined ? '' : String(fileName));
    };
});
