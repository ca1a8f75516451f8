// SPDX-License-Identifier: GPL-3.0-or-later
// Fingers on the canvas. One finger is the mouse's left button: a tap is a
// click, a drag moves a part, and a long press or a double tap is a double
// click. A drag that starts on a pin draws a wire to the pin it ends on (the
// two clicks a mouse wires with), and a tap near a pin is on it: a fingertip
// cannot hit a pin's few pixels. Two fingers pan the view and pinch to zoom it. The canvas
// takes every touch itself (touch-action: none), so the page never zooms.
import type { Engine } from '../engine/engine_api';

export type DoubleClickAnswer = 'nothing' | 'wireStyle' | 'deletePart';

export interface TouchHost {
    engine(): Engine;
    // After the circuit may have changed.
    afterEdit(): void;
    // After a finger left the canvas at (x, y): a refused drop explains itself there.
    released(x: number, y: number): void;
    // What a double click asked for, once its finger is up.
    doubleClicked(answer: DoubleClickAnswer): void;
}

interface Point {
    x: number;
    y: number;
}

// How far a finger may wander and still tap: a fingertip is not a mouse.
const tapSlop = 10;
const longPressMs = 550;
const doubleTapMs = 350;
const doubleTapSlop = 24;
// How near a pin a finger must come to mean it.
const pinReach = 12;
// Parts a press holds down while a program runs (a push button, a keypad's
// key): a finger on one presses at once, as a mouse button does, rather than
// waiting to see whether it drags.
const heldByPress = new Set(['PushButton', 'Keypad']);

function distance(a: Point, b: Point): number {
    return Math.hypot(a.x - b.x, a.y - b.y);
}

function middle(a: Point, b: Point): Point {
    return { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 };
}

export class CanvasTouch {
    private readonly fingers = new Map<number, Point>();
    // The finger that stands for the mouse while it is the only one. Its
    // press reaches the engine only once it moves, so that a second finger
    // arriving soon after starts a pinch instead of a drag.
    private lead: {
        id: number;
        start: Point;
        at: Point;
        // The pin the finger went down on, if any.
        pin: Point | null;
        mode: 'waiting' | 'dragging' | 'wiring' | 'done';
    } | null = null;
    // The wire being drawn, from its pin to the finger.
    private readonly line: SVGLineElement;
    // The two-finger gesture: the zoom and the canvas point (in canvas units)
    // under the fingers' middle when it began, and how far apart they were.
    private pinch: { zoom: number; distance: number; anchor: Point } | null = null;
    private longPress = 0;
    private lastTap: { at: Point; time: number } | null = null;

    constructor(
        private readonly canvas: HTMLCanvasElement,
        private readonly host: TouchHost,
    ) {
        const ns = 'http://www.w3.org/2000/svg';
        const svg = document.createElementNS(ns, 'svg');
        svg.id = 'touch-wire';
        svg.setAttribute('hidden', '');
        this.line = document.createElementNS(ns, 'line');
        svg.append(this.line);
        canvas.after(svg);
        canvas.addEventListener('pointerdown', (e) => this.down(e));
        // The browser makes no gestures of its own from the canvas's touches.
        canvas.addEventListener('touchstart', (e) => e.preventDefault(), { passive: false });
        canvas.addEventListener('pointermove', (e) => this.move(e));
        // On the window: a dialog a long press opened may take the finger's release.
        window.addEventListener('pointerup', (e) => this.up(e, false));
        window.addEventListener('pointercancel', (e) => this.up(e, true));
    }

    private pointOf(e: PointerEvent): Point {
        const box = this.canvas.getBoundingClientRect();
        return { x: Math.round(e.clientX - box.left), y: Math.round(e.clientY - box.top) };
    }

    private get engine(): Engine {
        return this.host.engine();
    }

    private down(e: PointerEvent): void {
        if (e.pointerType !== 'touch') return;
        // No mouse events made up from this touch: the finger is handled here.
        e.preventDefault();
        // The canvas takes the keys as a mouse press would give it them (and
        // an on-screen keyboard the editor opened goes away).
        this.canvas.focus();
        this.canvas.setPointerCapture(e.pointerId);
        const p = this.pointOf(e);
        this.fingers.set(e.pointerId, p);
        this.engine.setCoarsePointer(true);
        if (this.fingers.size === 1) {
            this.lead = { id: e.pointerId, start: p, at: p, pin: this.pinNear(p), mode: 'waiting' };
            if (!this.lead.pin && this.pressHolds(p)) {
                this.lead.mode = 'dragging';
                this.engine.pointerDown(p.x, p.y, 0, 1, 0);
            } else {
                this.longPress = window.setTimeout(() => this.longPressed(), longPressMs);
            }
        } else if (this.fingers.size === 2) {
            this.endLead();
            this.startPinch();
        }
    }

    private move(e: PointerEvent): void {
        if (e.pointerType !== 'touch' || !this.fingers.has(e.pointerId)) return;
        const p = this.pointOf(e);
        this.fingers.set(e.pointerId, p);
        if (this.pinch) {
            this.followPinch();
            return;
        }
        const lead = this.lead;
        if (!lead || lead.id !== e.pointerId) return;
        lead.at = p;
        if (lead.mode === 'waiting') {
            if (distance(lead.start, p) <= tapSlop) return;
            window.clearTimeout(this.longPress);
            if (lead.pin) {
                lead.mode = 'wiring';
            } else {
                lead.mode = 'dragging';
                this.engine.pointerDown(lead.start.x, lead.start.y, 0, 1, 0);
            }
        }
        if (lead.mode === 'dragging') this.engine.pointerMove(p.x, p.y, 1, 0);
        else if (lead.mode === 'wiring') this.showLine(lead.pin!, p);
    }

    private up(e: PointerEvent, cancelled: boolean): void {
        if (e.pointerType !== 'touch' || !this.fingers.delete(e.pointerId)) return;
        const lead = this.lead;
        if (lead && lead.id === e.pointerId) {
            window.clearTimeout(this.longPress);
            this.lead = null;
            if (lead.mode === 'dragging') this.release(lead.at);
            else if (lead.mode === 'wiring') this.wire(lead.pin!, cancelled ? null : this.pinNear(lead.at));
            else if (lead.mode === 'waiting' && !cancelled) this.tap(lead.pin ?? lead.start);
        }
        // A finger left over from a pinch does nothing until every one is up.
        if (this.fingers.size < 2) this.pinch = null;
    }

    // The pin nearest to p within a finger's reach, where the pointer reaches it.
    private pinNear(p: Point): Point | null {
        let best: Point | null = null;
        let bestDistance = pinReach;
        for (const part of this.engine.parts())
            for (const pin of part.pins) {
                const d = distance(p, pin);
                if (d <= bestDistance) [best, bestDistance] = [{ x: pin.x, y: pin.y }, d];
            }
        return best;
    }

    private pressHolds(p: Point): boolean {
        if (!this.engine.buttons().stop) return false;
        const v = this.engine.view();
        const x = (p.x + v.scrollX) / v.zoom;
        const y = (p.y + v.scrollY) / v.zoom;
        return this.engine
            .parts()
            .some((part) => heldByPress.has(part.className) && x >= part.x && x < part.x + part.width && y >= part.y && y < part.y + part.height);
    }

    private showLine(from: Point, to: Point): void {
        this.line.setAttribute('x1', String(from.x));
        this.line.setAttribute('y1', String(from.y));
        this.line.setAttribute('x2', String(to.x));
        this.line.setAttribute('y2', String(to.y));
        this.line.ownerSVGElement!.removeAttribute('hidden');
    }

    // A click on each pin, as a mouse wires them; any pin a tap left waiting
    // is given up first, so that the wire joins just these two.
    private wire(from: Point, to: Point | null): void {
        this.line.ownerSVGElement!.setAttribute('hidden', '');
        if (!to || distance(from, to) === 0) return;
        this.engine.key('Escape', 0);
        for (const p of [from, to]) {
            this.engine.pointerDown(p.x, p.y, 0, 1, 0);
            this.release(p);
        }
    }

    private release(p: Point): void {
        this.engine.pointerUp(p.x, p.y, 0, 0, 0);
        this.host.released(p.x, p.y);
        this.host.afterEdit();
    }

    // A second tap soon after one close by is the double click's second press.
    private tap(p: Point): void {
        const now = performance.now();
        const last = this.lastTap;
        if (last && now - last.time < doubleTapMs && distance(last.at, p) < doubleTapSlop) {
            this.lastTap = null;
            this.doubleClick(last.at);
            return;
        }
        this.lastTap = { at: p, time: now };
        this.engine.pointerDown(p.x, p.y, 0, 1, 0);
        this.release(p);
    }

    private doubleClick(p: Point): void {
        const answer = this.engine.doubleClick(p.x, p.y, 0);
        this.release(p);
        this.host.doubleClicked(answer);
    }

    // A finger held still: the click and the double click a mouse would make there.
    private longPressed(): void {
        const lead = this.lead;
        if (!lead || lead.mode !== 'waiting') return;
        lead.mode = 'done';
        this.lastTap = null;
        this.engine.pointerDown(lead.start.x, lead.start.y, 0, 1, 0);
        this.engine.pointerUp(lead.start.x, lead.start.y, 0, 0, 0);
        this.doubleClick(lead.start);
    }

    // A drag under way when a second finger comes is ended where it is.
    private endLead(): void {
        window.clearTimeout(this.longPress);
        const lead = this.lead;
        this.lead = null;
        if (lead?.mode === 'dragging') this.release(lead.at);
        else if (lead?.mode === 'wiring') this.wire(lead.pin!, null);
    }

    private twoFingers(): [Point, Point] {
        const [a, b] = [...this.fingers.values()];
        return [a!, b!];
    }

    private startPinch(): void {
        const [a, b] = this.twoFingers();
        const v = this.engine.view();
        const mid = middle(a, b);
        this.pinch = {
            zoom: v.zoom,
            distance: Math.max(1, distance(a, b)),
            anchor: { x: (mid.x + v.scrollX) / v.zoom, y: (mid.y + v.scrollY) / v.zoom },
        };
    }

    // The canvas point that was under the fingers stays under them, at the
    // zoom their spread asks for; moving both fingers together pans.
    private followPinch(): void {
        const pinch = this.pinch!;
        const [a, b] = this.twoFingers();
        const mid = middle(a, b);
        this.engine.zoomAt((pinch.zoom * distance(a, b)) / pinch.distance, 0, 0);
        const zoom = this.engine.view().zoom;
        this.engine.scrollTo(Math.round(pinch.anchor.x * zoom - mid.x), Math.round(pinch.anchor.y * zoom - mid.y));
    }
}
